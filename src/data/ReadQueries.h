#pragma once

#include "DbTypes.h"
#include "ResultSet.h"

#include <QDateTime>
#include <initializer_list>
#include <utility>

class DataAccess;
struct Command;

// Positions of the columns that GetLicenseKeys, GetOrders and GetLicenseFrameDetails select. Lists
// read those results by position: in many schemas several of the joined tables name their columns
// alike ("ID", "Name"), and a lookup by name would find the first of them.
namespace LicenseKeyColumn {
enum : int {
    Id,
    DiskSerialNumber,
    LicenseKey,
    DateDsnObtained,
    DateKeyGenerated,
    DateKeyUpdated,
    StartDate,
    EndDate,
    FrameId,
    StatusId,
    OrderDate,
    OrderId,
    ProductId,
    KeysPurchased,
    KeysGenerated,
    CustomerId,
    Email,
    FirstName,
    LastName,
    OrderStatus,
    PaymentStatus,
    LicenseStatus,
    FrameName
};
}
namespace OrderColumn {
enum : int {
    Id,
    CustomerId,
    OrderDate,
    OrderStatus,
    PaymentStatus,
    PaymentComments,
    FirstName,
    LastName,
    Email,
    SubTotal,
    Tax,
    Shipping,
    Handling,
    GrandTotal,
    SoftwareFlag
};
}
namespace FrameDetailColumn {
enum : int {
    Id,
    Name,
    ApplicationName,
    ApplicationShortName,
    ComponentName,
    ComponentShortName,
    Version,
    Description,
    PasswordId,
    Password,
    PasswordHint,
    ParameterSetId,
    ParameterSetName,
    UseStartDate,
    UseEndDate,
    Param1,
    ParameterDescription = Param1 + 10
};
}
// GetOrderLineItems
namespace LineItemColumn {
enum : int {
    ProductId,
    ProductName,
    UnitPrice,
    Quantity,
    SubTotal,
    GrandTotal,
    Tax,
    Shipping,
    Handling,
    SoftwareFlag,
    KeyQuantity,
    KeysGenerated
};
}
namespace ParameterSetColumn {
enum : int { Id, Name, UseStartDate, UseEndDate, Param1, Description = Param1 + 10 };
}
// GetProductsForAssociation; the frame name only in listing mode 0.
namespace ProductColumn {
enum : int { Id, Name, Description, SoftwareFlag, FrameName };
}
namespace FrameProductColumn {
enum : int { Id, Name, Description, FrameName, SoftwareFlag };
}

// The read queries. Each assembles one SELECT from the schema names and returns a forward-only
// result; a query that fails is shown as "Fatal Error: Cannot continue", logged, and returned
// unopened. Sort choices and "-1 means any" follow the callers' list positions and combo data.
class ReadQueries {
public:
    explicit ReadQueries(DataAccess& access);

    ResultSet GetLicenseKeys(qint32 frameId, qint16 statusId, qint16 sortBy, const QDateTime& from,
        const QDateTime& to, const QString& lastNamePattern);
    // One License Key record with the columns of GetLicenseKeys, read again by its key: what the
    // key editor and viewer show, never the list's texts.
    ResultSet GetLicenseKeyById(qint32 licenseKeyId);
    ResultSet GetLicenseStatuses(qint16 statusId, const QString& statusText);
    ResultSet GetOrderStatuses();
    ResultSet GetPaymentStatuses();
    ResultSet GetLicenseFrames(qint32 frameId);
    ResultSet GetLicenseFrameDetails(qint32 frameId, qint16 sortBy, const QString& framePattern,
        const QString& applicationPattern, const QString& componentPattern);
    ResultSet GetOrders(qint16 orderStatusId, qint16 sortBy, const QDateTime& from, const QDateTime& to,
        const QString& lastNamePattern, qint16 softwareOnly);
    ResultSet GetOrderLineItems(const QString& orderId);
    ResultSet GetParameterSets(qint32 parameterSetId);
    ResultSet GetLicensePasswords(qint32 passwordId);

    // Search choices of the products dialog.
    enum ProductSearch : qint16 { ByProductId = 1, ByProductName = 2, ByDescription = 3 };
    // Listing mode 0: products of other frames, with their frame name; 1: products of no frame.
    ResultSet GetProductsForAssociation(qint32 frameId, qint16 listingMode, qint16 softwareOnly,
        qint16 searchBy, const QString& productId, qint16 nameMatch, const QString& productName,
        qint16 descriptionMatch, const QString& description);
    ResultSet GetFrameProducts(qint32 frameId);
    ResultSet GetUsers();
    ResultSet GetUserByName(const QString& userName);
    // One user with the columns of GetUsers, read again by its key: what the user editor shows.
    ResultSet GetUserById(qint32 key);

    // The statements of GetLicenseKeys, GetOrders and GetLicenseFrameDetails, for a list that opens
    // them where it reads them (DataAccess::listQuery).
    // find (the Find box: what a customer quotes) narrows each list further: its text anywhere in
    // the searched columns, whatever the case, or a whole number equal to one of the ids.
    Command licenseKeysCommand(qint32 frameId, qint16 statusId, qint16 sortBy, const QDateTime& from,
        const QDateTime& to, const QString& lastNamePattern, const QString& find = {}) const;
    // The quick statements of a License Key Find: the keys whose Disk Serial Number or License Key
    // is the text (in any of three cases), or whose id is the number, one column per statement so
    // that each can use an index of its column. Read before licenseKeysCommand, they list the keys
    // a customer quotes whole at once, however long the search for the text anywhere takes.
    QList<Command> licenseKeysWholeValueCommands(qint32 frameId, qint16 statusId, qint16 sortBy,
        const QDateTime& from, const QDateTime& to, const QString& lastNamePattern,
        const QString& find) const;
    Command ordersCommand(qint16 orderStatusId, qint16 sortBy, const QDateTime& from, const QDateTime& to,
        const QString& lastNamePattern, qint16 softwareOnly, const QString& find = {},
        qint16 paymentStatusId = -1) const;
    Command frameDetailsCommand(qint32 frameId, qint16 sortBy, const QString& framePattern,
        const QString& applicationPattern, const QString& componentPattern, const QString& find = {}) const;

    // The text columns each list's Find box searches, and the most characters a text searched in
    // the columns can have and still match: the longest of them, as far as the sizes are known
    // without reading the catalog (DataAccess::knownTextLimit), so that no search waits for it.
    using Columns = QList<std::pair<QChar, QString>>;
    static Columns licenseKeysFindColumns();
    static Columns ordersFindColumns();
    static Columns frameDetailsFindColumns();
    int longestOf(const Columns& columns) const;

private:
    ResultSet run(const Command& command);
    // " AND (...)" of the Find box over the columns (text) and ids (a whole number); nothing when
    // find is blank. whereFirst starts the clause with WHERE instead.
    // The License Keys' statement with the filters of the view, and its ORDER BY.
    Command licenseKeysFiltered(qint32 frameId, qint16 statusId, const QDateTime& from, const QDateTime& to,
        const QString& lastNamePattern) const;
    QString licenseKeysOrder(qint16 sortBy) const;
    void appendFind(Command& command, const QString& find, const Columns& texts,
        std::initializer_list<std::pair<QChar, QString>> ids, bool whereFirst = false) const;
    Command licenseKeysStatement() const;
    QString list(QChar alias, const QStringList& keys) const;
    void appendOrderDateAndName(
        Command& command, const QDateTime& from, const QDateTime& to, const QString& lastNamePattern) const;
    QString orderBy(std::initializer_list<std::pair<QChar, QString>> columns) const;

    DataAccess& m_access;
};
