# The vendor stand-in, run as a child process on loopback.
velmora_add_test(NAME tst_vendor SOURCES tst_vendor.cpp LIBS Qt6::Network Qt6::Sql)
velmora_add_test(NAME tst_vendor_rates SOURCES tst_vendor_rates.cpp LIBS Qt6::Network)
velmora_add_test(NAME tst_vendor_staff SOURCES tst_vendor_staff.cpp LIBS Qt6::Network Qt6::Sql)
add_dependencies(tst_vendor velmora-vendor)
add_dependencies(tst_vendor_staff velmora-vendor)
add_dependencies(tst_vendor_rates velmora-vendor)
velmora_add_test(NAME tst_vendor_abuse SOURCES tst_vendor_abuse.cpp LIBS Qt6::Network)
add_dependencies(tst_vendor_abuse velmora-vendor)
