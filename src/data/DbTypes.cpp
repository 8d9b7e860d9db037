#include "DbTypes.h"

Param Param::Int(qint32 value)
{
    Param param;
    param.kind = Kind::Integer;
    param.integer = value;
    return param;
}

Param Param::Text(const QString& value)
{
    Param param;
    param.kind = Kind::Text;
    param.text = value;
    param.declaredSize = int(value.size());
    return param;
}

Param Param::OptionalText(const QString& value)
{
    Param param = Text(value);
    // A parameter of size 0 is refused by some drivers; the empty value still goes as empty text.
    if (param.declaredSize < 1)
        param.declaredSize = 1;
    return param;
}

Param Param::DateTime(const QDateTime& value)
{
    Param param;
    param.kind = Kind::DateTime;
    param.dateTime = value;
    return param;
}

Param Param::Null()
{
    return Param();
}
