# HTTPS between the program's vendor clients and the stand-in, and the stand-in under hosts
# that try to shut it (idle sockets, guessing addresses, Connection: close), all on loopback.
velmora_add_test(NAME tst_vendor_tls SOURCES tst_vendor_tls.cpp LAYER services)
velmora_add_test(NAME tst_vendor_guard SOURCES tst_vendor_guard.cpp LAYER services)
foreach(t tst_vendor_tls tst_vendor_guard)
  add_dependencies(${t} velmora-vendor)
endforeach()
# The login dialog meeting an untrusted service.
velmora_add_test(NAME tst_login_tls SOURCES tst_login_tls.cpp)
add_dependencies(tst_login_tls velmora-vendor)
