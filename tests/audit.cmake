# The audit trail: its rows for every write, its refusal of changes, and the view that lists
# it, on SQLite and MariaDB.
velmora_add_test(NAME tst_audit_trail SOURCES tst_audit_trail.cpp LAYER database LABELS mariadb)
velmora_add_test(NAME tst_audit_window SOURCES tst_audit_window.cpp LABELS mariadb)
