#include "database/connection_probe.h"

#include <QSqlDriver>
#include <QVariant>

#if defined(Q_OS_UNIX)
#include <dlfcn.h>
#include <poll.h>
#include <sys/socket.h>

namespace {

using GetSocketFn = int (*)(void*);

// The Qt MySQL plugin loads the client library privately, so look the symbol up there.
GetSocketFn get_socket_fn() {
    static const GetSocketFn fn = []() -> GetSocketFn {
        for (const char* lib : {"libmariadb.so.3", "libmysqlclient.so.21", "libmysqlclient.so"}) {
            if (void* h = dlopen(lib, RTLD_NOW | RTLD_NOLOAD)) {
                if (void* sym = dlsym(h, "mysql_get_socket"))
                    return reinterpret_cast<GetSocketFn>(sym);
            }
        }
        return nullptr;
    }();
    return fn;
}

} // namespace

bool mysql_peer_closed(const QSqlDatabase& db) {
    if (!db.isOpen() || !db.driver()) return false;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "st_mysql*") != 0) return false;
    void* mysql = *static_cast<void* const*>(handle.constData());
    const GetSocketFn fn = get_socket_fn();
    if (!mysql || !fn) return false;
    const int fd = fn(mysql);
    if (fd < 0) return false;
    pollfd p{fd, short(POLLIN | POLLRDHUP), 0};
    if (poll(&p, 1, 0) <= 0) return false;
    if (p.revents & (POLLHUP | POLLRDHUP | POLLERR)) return true;
    if (p.revents & POLLIN) {
        char c;
        // Readable with nothing to read is end of stream; a pending packet is not ours to eat.
        return recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
    }
    return false;
}

#else

bool mysql_peer_closed(const QSqlDatabase&) {
    return false;
}

#endif
