// config.xml as read at start-up and on a reload, with the default connection string written
// back when the file asks for it.
#include "FuzzSupport.h"
#include "config/ConfigLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzFolder folder;
    LocalConfig local;
    local.appRoot = folder.dir.path();
    local.configPath = folder.write(QStringLiteral("config.xml"), data, size);
    SchemaMap schema;
    CompanyInfo company;
    AppOptions options;
    const bool reloading = size > 0 && (data[0] & 1);
    ConfigLoader(folder.messenger, folder.log).LoadConfig(local, schema, company, options, reloading);
    folder.tidy();
    return 0;
}
