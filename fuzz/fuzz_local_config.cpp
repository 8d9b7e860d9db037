// config-local.xml as read at start-up: any bytes must end in a loaded record or a reported
// failure, never in a crash or a hang.
#include "FuzzSupport.h"
#include "config/ConfigLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzFolder folder;
    LocalConfig local;
    local.appRoot = folder.dir.path();
    local.localConfigPath = folder.write(QStringLiteral("config-local.xml"), data, size);
    ConfigLoader(folder.messenger, folder.log).LoadLocalConfig(local);
    folder.tidy();
    return 0;
}
