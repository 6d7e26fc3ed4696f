# Backup and restore: the engine on SQLite and MariaDB, the velmora-backup command as a
# process, and the admin's actions in the main window.
velmora_add_test(NAME tst_backup SOURCES tst_backup.cpp tst_backup_support.h checkout_carts.h
  LAYER database LABELS mariadb)
velmora_add_test(NAME tst_backup_command SOURCES tst_backup_command.cpp tst_backup_support.h
  LAYER database LABELS mariadb)
add_dependencies(tst_backup_command velmora-backup)
velmora_add_test(NAME tst_backup_window SOURCES tst_backup_window.cpp tst_backup_support.h
  LABELS mariadb)
