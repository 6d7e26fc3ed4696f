#include "database/database_error.h"

DatabaseError::DatabaseError(const QString& text, const QString& native_code, bool operational)
    : std::runtime_error(text.toStdString()), text_(text), native_code_(native_code),
      operational_(operational) {}
