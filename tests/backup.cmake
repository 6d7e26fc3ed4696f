# Backup and restore: the engine on SQLite and MariaDB, the velmora-backup command as a
# process, and the admin's actions in the main window.
velmora_add_test(NAME tst_backup SOURCES tst_backup.cpp tst_backup_support.h checkout_carts.h
  LAYER database LABELS mariadb)
