# shellcheck shell=bash
# A private certificate authority and a server certificate for the vendor stand-in on
# loopback (127.0.0.1 as an IP address, and localhost), made with openssl.
#
#   . scripts/lib/tls.sh; make_demo_tls DIR
#
# Makes DIR/ca.pem (the authority the program is given), DIR/ca.key, DIR/server.pem and
# DIR/server.key once; later calls keep them. Keys are unencrypted EC P-256 files of mode 0600.
make_demo_tls() {
  local dir="$1"
  if [ -s "$dir/ca.pem" ] && [ -s "$dir/server.pem" ] && [ -s "$dir/server.key" ]; then
    return 0
  fi
  (
    umask 077
    mkdir -p "$dir"
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -sha256 \
      -keyout "$dir/ca.key" -out "$dir/ca.pem" -days 3650 -subj "/CN=Velmora Demo CA" \
      -addext "basicConstraints=critical,CA:TRUE" \
      -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
    openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -sha256 \
      -keyout "$dir/server.key" -out "$dir/server.csr" -subj "/CN=127.0.0.1" 2>/dev/null
    printf '%s\n' "subjectAltName=IP:127.0.0.1,DNS:localhost" "basicConstraints=CA:FALSE" \
      "keyUsage=critical,digitalSignature" "extendedKeyUsage=serverAuth" >"$dir/server.ext"
    openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" \
      -set_serial "0x$(openssl rand -hex 12)" -days 825 -sha256 -extfile "$dir/server.ext" \
      -out "$dir/server.pem" 2>/dev/null
    rm -f "$dir/server.csr" "$dir/server.ext"
    chmod 600 "$dir/ca.key" "$dir/server.key"
    chmod 644 "$dir/ca.pem" "$dir/server.pem"
  )
}
