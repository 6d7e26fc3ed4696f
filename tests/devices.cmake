# The shop's own devices: the scale's line readers, its serial port on a pseudo-terminal pair,
# the weight fields it fills, and the "Cihazlar" settings.
velmora_add_test(NAME tst_scale_reading SOURCES tst_scale_reading.cpp LAYER domain)
velmora_add_test(NAME tst_scale_port SOURCES tst_scale_port.cpp LAYER services)
velmora_add_test(NAME tst_scale_fields SOURCES tst_scale_fields.cpp)
velmora_add_test(NAME tst_device_settings SOURCES tst_device_settings.cpp)
