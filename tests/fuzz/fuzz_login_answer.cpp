// The login client's reading of an answer: the result, the user record and the database URL
// built from db_config, as the login dialog does after a success.
#include "fuzz_support.h"
#include "services/login_client.h"

#include <stdexcept>

VELMORA_FUZZ_QUIET_STDOUT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const VendorResponse response = fuzz_answer(data, size);
    const LoginResult result = LoginClient::result_from(response);
    if (!result.success) return 0;
    try {
        (void)LoginClient::make_user_info(result.data, QStringLiteral("kasa"));
        (void)LoginClient::build_mysql_url(result.data.value(QStringLiteral("db_config")).toMap());
    } catch (const std::invalid_argument&) {
        // A malformed answer, refused as such.
    }
    return 0;
}
