#pragma once

#include <QString>

// How the vendor clients secure their connections, taken from the environment each time a
// client is made (so a test can change it between cases):
//
//   VELMORA_CA_FILE=FILE         PEM file of the authorities trusted for the service, instead
//                                of the system's (the demo's private authority);
//   VELMORA_ALLOW_PLAIN_HTTP=1   http:// addresses are used as they are. Without it they are
//                                refused, so a wrong build setting never sends a password in
//                                the clear.
//
// https:// is always verified: the certificate must chain to a trusted authority and name the
// host of the address (a DNS name or, for an IP address, an IP entry).
struct VendorTransport {
    QString ca_file;
    bool allow_plain_http = false;

    static VendorTransport from_environment();
};
