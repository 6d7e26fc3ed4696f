velmora_add_test(NAME tst_vendor_http SOURCES tst_vendor_http.cpp scripted_http_server.h
  LAYER services)
velmora_add_test(NAME tst_rate_service SOURCES tst_rate_service.cpp scripted_http_server.h
  LAYER services)
velmora_add_test(NAME tst_login_client SOURCES tst_login_client.cpp scripted_http_server.h)
velmora_add_test(NAME tst_staff_client SOURCES tst_staff_client.cpp scripted_http_server.h
  LAYER services)
# The client tests talk to the real stand-in.
foreach(t tst_rate_service tst_login_client tst_staff_client)
  add_dependencies(${t} velmora-vendor)
endforeach()
