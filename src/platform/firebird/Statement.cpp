/*
 * Wraps Firebird OO API statements, their parameter and result messages, and cursors. A Statement
 * prepares text, rewritten to positional '?' unless it defines PSQL, and describes both messages
 * into RowData buffers laid out at the server's offsets. setParam writes values into the input
 * buffer, and execute runs the statement; for a select it fetches one row into the output buffer.
 * Row reads typed values from an output RowData. Cursor opens a result set on a Statement and
 * fetches into that same buffer, so the Statement and its Cursor read the same row storage.
 */
#include "platform/firebird/Statement.h"

#include "platform/firebird/FbApi.h"
#include "platform/firebird/SqlText.h"
#include "platform/firebird/Transaction.h"

#include <ibase.h>

#include <QHash>
#include <QStringEncoder>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace kv::fb {

using namespace Firebird;
using detail::StatusHolder;

namespace detail {

namespace {

SqlType mapType(unsigned t, int scale)
{
    // The low bit of a Firebird type code marks a nullable field. Clearing it maps both variants,
    // so SQL_LONG + 1 also becomes Integer.
    switch (t & ~1u) {
    case SQL_TEXT: return SqlType::Text;
    case SQL_VARYING: return SqlType::VarText;
    case SQL_SHORT: return SqlType::SmallInt;
    case SQL_LONG: return SqlType::Integer;
    case SQL_INT64: return SqlType::BigInt;
    case SQL_FLOAT: return SqlType::Float;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return SqlType::Double;
    case SQL_TIMESTAMP: return SqlType::Timestamp;
    case SQL_TYPE_DATE: return SqlType::Date;
    case SQL_TYPE_TIME: return SqlType::Time;
    case SQL_BLOB: return SqlType::Blob;
    case SQL_BOOLEAN: return SqlType::Boolean;
    case SQL_NULL: return SqlType::Null;
    case SQL_ARRAY: return SqlType::Array;
    }
    Q_UNUSED(scale);
    return SqlType::Unknown;
}

// Text columns with this character set id are read as QByteArray instead of being decoded.
constexpr int kCharsetOctets = 1;
const QDate kBaseDate(1858, 11, 17); // day 0 of ISC_DATE

QDate decodeDate(ISC_DATE d)
{
    return kBaseDate.addDays(d);
}

// Example: 123456789 units become 12345678 ms, so the last digit is dropped.
QTime decodeTime(ISC_TIME t)
{
    // ISC_TIME counts 1/10000 s; QTime keeps milliseconds.
    return QTime::fromMSecsSinceStartOfDay(int(t / 10));
}

ISC_DATE encodeDate(const QDate& d)
{
    return ISC_DATE(kBaseDate.daysTo(d));
}

ISC_TIME encodeTime(const QTime& t)
{
    // Multiplying milliseconds by 10 keeps every millisecond on a round trip through decodeTime.
    return ISC_TIME(t.msecsSinceStartOfDay()) * 10;
}

qint64 pow10(int n)
{
    // For n <= 0 the result is 1; n up to 18 fits in qint64.
    qint64 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

[[noreturn]] void conversionError(const Column& c, const QVariant& v)
{
    throw FbError(QStringLiteral("Wert \"%1\" passt nicht zum Parameter %2.")
                      .arg(v.toString(), c.name.isEmpty() ? QStringLiteral("?") : c.name));
}

} // namespace

// One message (parameters or output row) described by its metadata.
struct RowData {
    // Released by reset, so a RowData owns the one reference to the metadata passed to describe.
    IMessageMetadata* meta = nullptr;
    // Laid out as the server wants the message: each field's value sits at offsets[i] and its
    // short null flag at nullOffsets[i].
    std::vector<unsigned char> buffer;
    QList<Column> columns;
    // types holds the Firebird code with the nullable bit cleared, which is what the switches
    // below compare against.
    std::vector<unsigned> offsets, nullOffsets, types;
    std::vector<int> charsets;
    QHash<QString, int> byName; // upper-case alias and name
    Transaction* transaction = nullptr;
    // checkIndex refuses to read values while this is false. For output it is set by a fetch, and
    // prepare sets it for the input message.
    bool hasRow = false;

    ~RowData() { reset(); }
    void reset()
    {
        if (meta)
            meta->release();
        meta = nullptr;
        buffer.clear();
        columns.clear();
        offsets.clear();
        nullOffsets.clear();
        types.clear();
        charsets.clear();
        byName.clear();
        hasRow = false;
    }

    void describe(IMessageMetadata* m)
    {
        // Any earlier metadata is released first. A null m leaves an empty message with no
        // columns.
        reset();
        meta = m;
        if (!m)
            return;
        StatusHolder st;
        const unsigned n = m->getCount(st.get());
        st.check();
        buffer.assign(m->getMessageLength(st.get()), 0);
        st.check();
        for (unsigned i = 0; i < n; ++i) {
            Column c;
            c.name = QString::fromUtf8(m->getField(st.get(), i));
            c.alias = QString::fromUtf8(m->getAlias(st.get(), i));
            c.relation = QString::fromUtf8(m->getRelation(st.get(), i));
            const unsigned t = m->getType(st.get(), i);
            const int scale = m->getScale(st.get(), i);
            c.type = mapType(t, scale);
            c.subType = m->getSubType(st.get(), i);
            c.size = int(m->getLength(st.get(), i));
            // Firebird reports scale as a negative power of ten. It is stored positive here, so
            // NUMERIC(9,2) has scale 2.
            c.scale = -scale;
            c.nullable = m->isNullable(st.get(), i);
            charsets.push_back(int(m->getCharSet(st.get(), i)));
            offsets.push_back(m->getOffset(st.get(), i));
            nullOffsets.push_back(m->getNullOffset(st.get(), i));
            types.push_back(t & ~1u);
            st.check();
            if (c.alias.isEmpty())
                c.alias = c.name;
            // QHash::insert replaces an existing key, so among duplicate aliases the last column
            // wins. Example: 'select nr as id, nr from t' maps ID to 0 and NR to 1.
            byName.insert(c.alias.toUpper(), int(i));
            columns.append(c);
        }
        // Field names second: an alias wins over another column's field name.
        for (int i = 0; i < columns.size(); ++i)
            if (!columns[i].name.isEmpty() && !byName.contains(columns[i].name.toUpper()))
                byName.insert(columns[i].name.toUpper(), i);
    }

    unsigned char* data(int i) { return buffer.data() + offsets[size_t(i)]; }
    const unsigned char* data(int i) const { return buffer.data() + offsets[size_t(i)]; }
    // A nonzero flag reads as null, and setNull writes -1.
    short& nullFlag(int i) { return *reinterpret_cast<short*>(buffer.data() + nullOffsets[size_t(i)]); }
    bool isNull(int i) const
    {
        return *reinterpret_cast<const short*>(buffer.data() + nullOffsets[size_t(i)]) != 0;
    }

    void checkIndex(int i) const
    {
        if (i < 0 || i >= columns.size())
            throw FbError(QStringLiteral("Spalte %1 gibt es nicht.").arg(i));
        if (!hasRow)
            throw FbError(QStringLiteral("Keine aktuelle Zeile."));
    }

    qint64 integer(int i) const
    {
        const unsigned char* p = data(i);
        switch (types[size_t(i)]) {
        // memcpy avoids unaligned reads. Types other than these three give 0.
        case SQL_SHORT: { qint16 v; std::memcpy(&v, p, 2); return v; }
        case SQL_LONG: { qint32 v; std::memcpy(&v, p, 4); return v; }
        case SQL_INT64: { qint64 v; std::memcpy(&v, p, 8); return v; }
        }
        return 0;
    }

    QString text(int i) const
    {
        const unsigned char* p = data(i);
        if (types[size_t(i)] == SQL_VARYING) {
            quint16 len;
            std::memcpy(&len, p, 2);
            // VARCHAR keeps a two-byte length before its bytes. The text is decoded as UTF-8
            // whatever the column's character set.
            return QString::fromUtf8(reinterpret_cast<const char*>(p + 2), len);
        }
        // CHAR comes padded with blanks to its byte length; the padding is not data.
        qsizetype len = columns[i].size;
        const char* s = reinterpret_cast<const char*>(p);
        while (len > 0 && s[len - 1] == ' ')
            --len;
        return QString::fromUtf8(s, len);
    }

    QByteArray bytes(int i) const
    {
        const unsigned char* p = data(i);
        if (types[size_t(i)] == SQL_VARYING) {
            quint16 len;
            std::memcpy(&len, p, 2);
            return QByteArray(reinterpret_cast<const char*>(p + 2), len);
        }
        // CHAR bytes come back with their blank padding, unlike text().
        return QByteArray(reinterpret_cast<const char*>(p), columns[i].size);
    }

    QByteArray blob(int i) const
    {
        ISC_QUAD id;
        // The column holds only the blob id. The contents are read in this statement's
        // transaction.
        std::memcpy(&id, data(i), sizeof id);
        auto* tra = static_cast<ITransaction*>(transaction->handle());
        StatusHolder st;
        // The blob is opened with no parameter buffer, so it is read as stored.
        IBlob* b = detail::attachment(transaction->connection())->openBlob(st.get(), tra, &id, 0, nullptr);
        st.check();
        QByteArray out;
        char chunk[32768];
        while (true) {
            unsigned got = 0;
            // Both RESULT_OK and RESULT_SEGMENT deliver data; a segment larger than chunk arrives
            // over several calls.
            const int rc = b->getSegment(st.get(), sizeof chunk, chunk, &got);
            if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT) {
                out.append(chunk, got);
                continue;
            }
            if (rc == IStatus::RESULT_NO_DATA)
                break;
            FbError e = makeError(st.get());
            st.clear();
            b->release();
            throw e;
        }
        // On success close also releases the blob. On failure it is released directly, and the
        // bytes already read are returned.
        b->close(st.get());
        if (st.failed())
            b->release();
        return out;
    }

    QVariant value(int i) const
    {
        checkIndex(i);
        if (isNull(i))
            return QVariant();
        const Column& c = columns[i];
        const unsigned char* p = data(i);
        switch (types[size_t(i)]) {
        case SQL_SHORT:
        case SQL_LONG:
            // Scaled integers become a Decimal holding the stored units, so NUMERIC(9,2) storing
            // 12345 gives units 12345 at scale 2.
            if (c.scale > 0)
                return QVariant::fromValue(Decimal{integer(i), c.scale});
            // Unscaled SMALLINT and INTEGER come back as int, and BIGINT as qint64.
            return int(integer(i));
        case SQL_INT64:
            if (c.scale > 0)
                return QVariant::fromValue(Decimal{integer(i), c.scale});
            return integer(i);
        case SQL_FLOAT: { float v; std::memcpy(&v, p, 4); return double(v); }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: { double v; std::memcpy(&v, p, 8); return v; }
        case SQL_TEXT:
        case SQL_VARYING:
            if (charsets[size_t(i)] == kCharsetOctets)
                return bytes(i);
            return text(i);
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts;
            std::memcpy(&ts, p, sizeof ts);
            return QDateTime(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time));
        }
        case SQL_TYPE_DATE: { ISC_DATE d; std::memcpy(&d, p, 4); return decodeDate(d); }
        case SQL_TYPE_TIME: { ISC_TIME t; std::memcpy(&t, p, 4); return decodeTime(t); }
        case SQL_BLOB:
            // Blob subtype 1 (text) is decoded as UTF-8; every other subtype comes back as bytes.
            if (c.subType == 1)
                return QString::fromUtf8(blob(i));
            return blob(i);
        case SQL_BOOLEAN: return *p != 0;
        }
        throw FbError(QStringLiteral("Spaltentyp von %1 wird nicht unterstützt.").arg(c.alias));
    }

    // --- parameters ---

    void setNull(int i) { nullFlag(i) = -1; }

    void setText(int i, const QByteArray& b)
    {
        // std::as_const reads the QList without making it detach.
        const Column& c = std::as_const(columns)[i];
        unsigned char* p = data(i);
        // The limit is the field's length in bytes, not characters. Example: 'Straße' is 7 bytes
        // in UTF-8, so it fails for a field of 6 bytes.
        if (b.size() > c.size)
            throw FbError(QStringLiteral("Text ist zu lang für Parameter %1 (%2 > %3 Bytes).")
                              .arg(i + 1).arg(b.size()).arg(c.size));
        if (types[size_t(i)] == SQL_VARYING) {
            const quint16 len = quint16(b.size());
            std::memcpy(p, &len, 2);
            std::memcpy(p + 2, b.constData(), size_t(b.size()));
        } else {
            std::memcpy(p, b.constData(), size_t(b.size()));
            // CHAR is padded with blanks up to its full length, which text() strips again on
            // reading.
            std::memset(p + b.size(), ' ', size_t(c.size - b.size()));
        }
    }

    // Text straight into the message without a temporary UTF-8 copy when it surely fits
    // (three bytes a UTF-16 unit at most); anything else, malformed text included, takes the
    // general path so the result and the errors stay those of QString::toUtf8().
    void setString(int i, QStringView s)
    {
        const Column& c = std::as_const(columns)[i];
        // Example: for a 40-byte field, a 13-character string (39) is encoded in place. A
        // 14-character string (42) goes through toUtf8 and the length check in setText.
        if (s.size() * 3 <= c.size) {
            const bool varying = types[size_t(i)] == SQL_VARYING;
            unsigned char* p = data(i);
            char* out = reinterpret_cast<char*>(varying ? p + 2 : p);
            QStringEncoder utf8(QStringConverter::Utf8);
            const qsizetype n = utf8.appendToBuffer(out, s) - out;
            // The bound above keeps the in-place encoding inside the field, since each UTF-16 unit
            // takes at most three bytes.
            if (!utf8.hasError()) {
                if (varying) {
                    const quint16 len = quint16(n);
                    std::memcpy(p, &len, 2);
                } else {
                    std::memset(out + n, ' ', size_t(c.size - n));
                }
                return;
            }
        }
        setText(i, s.toUtf8());
    }

    void setScaled(int i, const QVariant& v)
    {
        const Column& c = std::as_const(columns)[i];
        Decimal d;
        // The common kinds read straight from the variant: this runs for every row bound.
        const int id = v.typeId();
        // The value is first turned into a Decimal at the column's scale, then range-checked
        // against the field's width below.
        if (id == QMetaType::Int)
            d = Decimal{*static_cast<const int*>(v.constData()), 0}.rescaled(c.scale);
        else if (id == QMetaType::LongLong)
            d = Decimal{*static_cast<const qlonglong*>(v.constData()), 0}.rescaled(c.scale);
        else if (v.metaType() == QMetaType::fromType<Decimal>())
            d = static_cast<const Decimal*>(v.constData())->rescaled(c.scale);
        else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            d = Decimal::fromDouble(v.toDouble(), c.scale);
        else if (v.typeId() == QMetaType::QString) {
            // Text must parse as a Decimal; a string that does not parse fails the binding.
            if (!Decimal::parse(v.toString(), &d))
                conversionError(c, v);
            d = d.rescaled(c.scale);
        } else {
            // Any other variant must convert to an integer, so a bool binds as 0 or 1.
            bool ok = false;
            const qint64 n = v.toLongLong(&ok);
            if (!ok)
                conversionError(c, v);
            d = Decimal{n, 0}.rescaled(c.scale);
        }
        unsigned char* p = data(i);
        switch (types[size_t(i)]) {
        case SQL_SHORT: {
            // Example: 400.00 bound to a SMALLINT field at scale 2 has 40000 units and is refused.
            if (d.units < -32768 || d.units > 32767)
                conversionError(c, v);
            const qint16 x = qint16(d.units);
            std::memcpy(p, &x, 2);
            break;
        }
        case SQL_LONG: {
            if (d.units < INT32_MIN || d.units > INT32_MAX)
                conversionError(c, v);
            const qint32 x = qint32(d.units);
            std::memcpy(p, &x, 4);
            break;
        }
        // INT64 fields take the units without a range check.
        default:
            std::memcpy(p, &d.units, 8);
        }
    }

    QDateTime toDateTime(int i, const QVariant& v) const
    {
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime();
        // A QDate binds as that day at midnight.
        if (v.typeId() == QMetaType::QDate)
            return QDateTime(v.toDate(), QTime(0, 0));
        if (v.typeId() == QMetaType::QString) {
            // Date texts as the system writes them: "dd.mm.yyyy[ hh:nn[:ss]]" or ISO.
            const QString s = v.toString().trimmed();
            // Day-first formats are tried before ISO, so '01.02.2024' reads as 1 February.
            for (const char* f : {"dd.MM.yyyy hh:mm:ss", "dd.MM.yyyy hh:mm", "dd.MM.yyyy", "d.M.yyyy"}) {
                const QDateTime dt = QDateTime::fromString(s, QLatin1StringView(f));
                if (dt.isValid())
                    return dt;
            }
            const QDateTime iso = QDateTime::fromString(s, Qt::ISODateWithMs);
            if (iso.isValid())
                return iso;
        }
        // Every other variant, and any string no format accepts, fails the binding.
        conversionError(columns[i], v);
    }

    void writeBlob(int i, const QByteArray& bytes)
    {
        auto* tra = static_cast<ITransaction*>(transaction->handle());
        StatusHolder st;
        ISC_QUAD id;
        // The blob is created in the statement's transaction. Only its id goes into the parameter,
        // and only after the data is written and the blob is closed.
        IBlob* b = detail::attachment(transaction->connection())->createBlob(st.get(), tra, &id, 0, nullptr);
        st.check();
        constexpr qsizetype segment = 32768;
        for (qsizetype pos = 0; pos < bytes.size(); pos += segment) {
            // Written in segments of at most 32768 bytes. An empty array produces an empty blob.
            b->putSegment(st.get(), unsigned(std::min(segment, bytes.size() - pos)), bytes.constData() + pos);
            if (st.failed()) {
                FbError e = makeError(st.get());
                st.clear();
                b->cancel(st.get());
                if (st.failed())
                    b->release();
                throw e;
            }
        }
        b->close(st.get());
        if (st.failed()) {
            FbError e = makeError(st.get());
            b->release();
            throw e;
        }
        std::memcpy(data(i), &id, sizeof id);
    }

    void setValue(int i, const QVariant& v)
    {
        if (i < 0 || i >= columns.size())
            throw FbError(QStringLiteral("Parameter %1 gibt es nicht.").arg(i + 1));
        const int id = v.typeId();
        // A QString or QByteArray is always written as its value, even when it is null. An invalid
        // QVariant, and any other variant that reports null, binds NULL.
        if (id == QMetaType::UnknownType || (v.isNull() && id != QMetaType::QString && id != QMetaType::QByteArray)) {
            setNull(i);
            return;
        }
        // Clears the null flag that prepare, clearParams or an earlier null binding left set.
        nullFlag(i) = 0;
        const Column& c = std::as_const(columns)[i];
        unsigned char* p = data(i);
        switch (types[size_t(i)]) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            setScaled(i, v);
            return;
        case SQL_FLOAT: {
            bool ok = false;
            const float x = float(v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>().toDouble()
                                                                                 : v.toDouble(&ok));
            if (!ok && v.metaType() != QMetaType::fromType<Decimal>())
                conversionError(c, v);
            std::memcpy(p, &x, 4);
            return;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            bool ok = true;
            double x;
            if (v.metaType() == QMetaType::fromType<Decimal>())
                x = v.value<Decimal>().toDouble();
            else if (v.typeId() == QMetaType::QString) {
                Decimal d;
                ok = Decimal::parse(v.toString(), &d);
                // Text is parsed as a Decimal rather than through QVariant's double conversion; a
                // parse failure leaves ok false.
                x = d.toDouble();
            } else
                x = v.toDouble(&ok);
            if (!ok)
                conversionError(c, v);
            std::memcpy(p, &x, 8);
            return;
        }
        case SQL_TEXT:
        case SQL_VARYING:
            // QString and QByteArray are used in place. Decimal and other values are bound as
            // their text in UTF-8, and a double uses 17 significant digits, so 0.1 becomes
            // '0.10000000000000001'.
            if (id == QMetaType::QString)
                setString(i, *static_cast<const QString*>(v.constData()));
            else if (id == QMetaType::QByteArray)
                setText(i, *static_cast<const QByteArray*>(v.constData()));
            else if (v.metaType() == QMetaType::fromType<Decimal>())
                setText(i, v.value<Decimal>().toString().toUtf8());
            else if (v.typeId() == QMetaType::Double)
                setText(i, QString::number(v.toDouble(), 'g', 17).toUtf8()); // never the locale's comma
            else
                setText(i, v.toString().toUtf8());
            return;
        case SQL_TIMESTAMP: {
            const QDateTime dt = toDateTime(i, v);
            ISC_TIMESTAMP ts{encodeDate(dt.date()), encodeTime(dt.time())};
            std::memcpy(p, &ts, sizeof ts);
            return;
        }
        case SQL_TYPE_DATE: {
            const ISC_DATE d = encodeDate(toDateTime(i, v).date());
            std::memcpy(p, &d, 4);
            return;
        }
        case SQL_TYPE_TIME: {
            // A QTime is used as it is. Other values go through toDateTime and keep only the time,
            // so '01.02.2024 10:30' binds 10:30.
            const QTime t = v.typeId() == QMetaType::QTime ? v.toTime() : toDateTime(i, v).time();
            const ISC_TIME x = encodeTime(t);
            std::memcpy(p, &x, 4);
            return;
        }
        case SQL_BLOB:
            // Values that are not QByteArray are written as their UTF-8 text, whatever the blob
            // subtype.
            writeBlob(i, v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8());
            return;
        case SQL_BOOLEAN:
            *p = v.toBool() ? 1 : 0;
            return;
        case SQL_NULL:
            setNull(i);
            return;
        }
        conversionError(c, v);
    }
};

// The positions one parameter name stands for (":nr" may be used more than once).
struct ParamGroup {
    QString name; // as first written in the text
    // Indexes into the input message, in text order.
    std::vector<int> positions;
};

struct StatementImpl {
    Transaction* transaction = nullptr;
    IStatement* stmt = nullptr;
    QString sql;
    // Empty for '?' markers. When the text defines PSQL, or the counts disagree, every entry is
    // empty.
    QStringList paramNames; // per position
    std::vector<ParamGroup> groups; // distinct names, in order of first use

    // Callers bind by name on every execute: an exact match (the usual spelling) is a plain
    // compare; other spellings of the name match case-insensitively.
    const ParamGroup* group(const QString& name) const
    {
        // groupNames already merges names case-insensitively, so two groups never differ only in
        // case; the second loop only serves other spellings of a name.
        for (const ParamGroup& g : groups)
            if (g.name.size() == name.size() &&
                std::memcmp(g.name.constData(), name.constData(), size_t(name.size()) * sizeof(QChar)) == 0)
                return &g;
        for (const ParamGroup& g : groups)
            if (g.name.compare(name, Qt::CaseInsensitive) == 0)
                return &g;
        return nullptr;
    }

    void groupNames()
    {
        groups.clear();
        for (int i = 0; i < paramNames.size(); ++i) {
            const QString& n = paramNames[i];
            if (n.isEmpty())
                continue;
            // Example: ':nr ... :NR ... :x' gives group nr with positions {0, 1} and group x with
            // {2}; the first spelling is kept as the name.
            auto it = std::find_if(groups.begin(), groups.end(),
                                   [&](const ParamGroup& g) { return g.name.compare(n, Qt::CaseInsensitive) == 0; });
            if (it == groups.end())
                groups.push_back({n, {i}});
            else
                it->positions.push_back(i);
        }
    }
    RowData in, out;
    StatementType type = StatementType::Unknown;
    bool executed = false;  // rows affected can be asked for
    StatusHolder status;    // reused: one statement is used by one thread at a time

    void freeStatement()
    {
        executed = false;
        groups.clear();
        in.reset();
        out.reset();
        if (stmt) {
            StatusHolder st;
            // On success free also releases the handle. After a failure the handle is released
            // directly.
            stmt->free(st.get());
            if (st.failed())
                stmt->release();
            stmt = nullptr;
        }
    }
    ~StatementImpl() { freeStatement(); }
};

} // namespace detail

// ---------------------------------------------------------------- Row

int Row::columnCount() const { return m_row ? int(m_row->columns.size()) : 0; }

const QList<Column>& Row::columns() const
{
    static const QList<Column> none;
    // A Row without data returns one shared empty list, so the reference stays valid.
    return m_row ? m_row->columns : none;
}

int Row::indexOf(const QString& name) const
{
    // The name is upper-cased to match the upper-case keys written by describe.
    return m_row ? m_row->byName.value(name.toUpper(), -1) : -1;
}

int Row::indexOrThrow(const QString& name) const
{
    const int i = indexOf(name);
    if (i < 0)
        throw FbError(QStringLiteral("Feld %1 nicht gefunden.").arg(name));
    return i;
}

bool Row::isNull(int index) const
{
    m_row->checkIndex(index);
    return m_row->isNull(index);
}

// RowData::value does its own index and current-row check.
QVariant Row::value(int index) const { return m_row->value(index); }

QString Row::asString(int index) const
{
    m_row->checkIndex(index);
    if (m_row->isNull(index))
        return {};
    const auto t = m_row->types[size_t(index)];
    // Non-OCTETS text is decoded directly. Everything else goes through value().
    if ((t == SQL_TEXT || t == SQL_VARYING) && m_row->charsets[size_t(index)] != detail::kCharsetOctets)
        return m_row->text(index);
    const QVariant v = m_row->value(index);
    // 15 significant digits hide binary noise, so 0.1 + 0.2 prints as 0.3 and not as
    // 0.30000000000000004.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

qint64 Row::asInt64(int index) const
{
    m_row->checkIndex(index);
    if (m_row->isNull(index))
        return 0;
    const auto t = m_row->types[size_t(index)];
    if (t == SQL_SHORT || t == SQL_LONG || t == SQL_INT64) {
        const qint64 v = m_row->integer(index);
        const int scale = std::as_const(m_row->columns)[index].scale;
        // Scaled integers are truncated by integer division. Units 12345 at scale 2 give 123, and
        // -12345 gives -123.
        return scale > 0 ? v / detail::pow10(scale) : v;
    }
    const QVariant v = m_row->value(index);
    // The cast cuts a double toward zero. Other types use QVariant's conversion, which gives 0
    // when it fails.
    if (v.typeId() == QMetaType::Double)
        return qint64(v.toDouble());
    return v.toLongLong();
}

double Row::asDouble(int index) const
{
    m_row->checkIndex(index);
    if (m_row->isNull(index))
        return 0;
    const QVariant v = m_row->value(index);
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toDouble();
    return v.toDouble();
}

Decimal Row::asDecimal(int index) const
{
    m_row->checkIndex(index);
    if (m_row->isNull(index))
        return {};
    const auto t = m_row->types[size_t(index)];
    if (t == SQL_SHORT || t == SQL_LONG || t == SQL_INT64)
        return {m_row->integer(index), std::as_const(m_row->columns)[index].scale};
    Decimal d;
    const QVariant v = m_row->value(index);
    // A double becomes a Decimal at scale 4. Text that does not parse leaves the default Decimal.
    if (v.typeId() == QMetaType::Double)
        return Decimal::fromDouble(v.toDouble(), 4);
    Decimal::parse(v.toString(), &d);
    return d;
}

QDateTime Row::asDateTime(int index) const
{
    const QVariant v = value(index);
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    // A time alone is placed on 30 December 1899.
    if (v.typeId() == QMetaType::QTime)
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    return v.toDateTime();
}

QByteArray Row::asBytes(int index) const
{
    m_row->checkIndex(index);
    if (m_row->isNull(index))
        return {};
    const auto t = m_row->types[size_t(index)];
    if (t == SQL_TEXT || t == SQL_VARYING)
        return m_row->bytes(index);
    if (t == SQL_BLOB)
        return m_row->blob(index);
    // Any other type gives the UTF-8 of its text form.
    return m_row->value(index).toString().toUtf8();
}

// ---------------------------------------------------------------- Statement

namespace {

// Any info code not listed maps to Unknown, which execute runs as a non-select.
StatementType mapStatementType(unsigned t)
{
    switch (t) {
    case isc_info_sql_stmt_select: return StatementType::Select;
    case isc_info_sql_stmt_insert: return StatementType::Insert;
    case isc_info_sql_stmt_update: return StatementType::Update;
    case isc_info_sql_stmt_delete: return StatementType::Delete;
    case isc_info_sql_stmt_ddl: return StatementType::Ddl;
    case isc_info_sql_stmt_get_segment: return StatementType::GetSegment;
    case isc_info_sql_stmt_put_segment: return StatementType::PutSegment;
    case isc_info_sql_stmt_exec_procedure: return StatementType::ExecProcedure;
    case isc_info_sql_stmt_start_trans: return StatementType::StartTransaction;
    case isc_info_sql_stmt_commit: return StatementType::Commit;
    case isc_info_sql_stmt_rollback: return StatementType::Rollback;
    case isc_info_sql_stmt_select_for_upd: return StatementType::SelectForUpdate;
    case isc_info_sql_stmt_set_generator: return StatementType::SetGenerator;
    case isc_info_sql_stmt_savepoint: return StatementType::Savepoint;
    }
    return StatementType::Unknown;
}

} // namespace

Statement::Statement(Transaction& transaction) : m_impl(std::make_unique<detail::StatementImpl>())
{
    // Both messages share the statement's transaction, which blob reads and writes use.
    m_impl->transaction = &transaction;
    m_impl->in.transaction = &transaction;
    m_impl->out.transaction = &transaction;
    // The Statement's own row view reads the output message, the same buffer that a Cursor on it
    // fills.
    m_row = &m_impl->out;
}

Statement::Statement(Transaction& transaction, const QString& sql) : Statement(transaction)
{
    prepare(sql);
}

Statement::~Statement() = default;

void Statement::prepare(const QString& sql)
{
    // Re-preparing frees the old handle and both messages first, so values bound earlier are lost.
    m_impl->freeStatement();
    m_impl->sql = sql;
    m_impl->paramNames.clear();
    QString text = sql;
    // PSQL text goes to the server unchanged. Any other text has each ':name' replaced by '?',
    // with the name recorded for its position.
    if (!definesPsql(sql)) {
        PositionalSql p = toPositional(sql);
        text = p.sql;
        m_impl->paramNames = p.names;
    }
    auto* tra = static_cast<ITransaction*>(m_impl->transaction->handle());
    IAttachment* att = detail::attachment(m_impl->transaction->connection());
    StatusHolder st;
    const QByteArray utf8 = text.toUtf8();
    IStatement* stmt = att->prepare(st.get(), tra, unsigned(utf8.size()), utf8.constData(),
                                    unsigned(m_impl->transaction->connection().params().dialect),
                                    IStatement::PREPARE_PREFETCH_METADATA);
    st.check();
    m_impl->stmt = stmt;
    m_impl->type = mapStatementType(stmt->getType(st.get()));
    st.check();
    m_impl->in.describe(stmt->getInputMetadata(st.get()));
    st.check();
    m_impl->out.describe(stmt->getOutputMetadata(st.get()));
    st.check();
    // When the server counts the parameters differently from the text scan, the names are dropped
    // and binding works by index only.
    if (m_impl->paramNames.size() != m_impl->in.columns.size())
        m_impl->paramNames = QStringList(m_impl->in.columns.size(), QString());
    for (int i = 0; i < m_impl->in.columns.size(); ++i) {
        m_impl->in.columns[i].name = m_impl->paramNames[i];
        // Every parameter starts as NULL, so one left unbound is sent as NULL.
        m_impl->in.setNull(i);
    }
    m_impl->groupNames();
    m_impl->in.hasRow = true;
}

bool Statement::isPrepared() const { return m_impl->stmt != nullptr; }
QString Statement::sql() const { return m_impl->sql; }
StatementType Statement::type() const { return m_impl->type; }
Transaction& Statement::transaction() const { return *m_impl->transaction; }
int Statement::paramCount() const { return int(m_impl->in.columns.size()); }
const QList<Column>& Statement::params() const { return m_impl->in.columns; }

// Lists distinct names only, in order of first use, so ':nr' written twice appears once.
QStringList Statement::paramNames() const
{
    QStringList out;
    out.reserve(qsizetype(m_impl->groups.size()));
    for (const detail::ParamGroup& g : m_impl->groups)
        out.append(g.name);
    return out;
}

void Statement::setParam(int index, const QVariant& value)
{
    // Binding by index checks that the statement is prepared. Binding by name finds no group in
    // that case, because the groups are empty.
    if (!m_impl->stmt)
        throw FbError(QStringLiteral("Anweisung ist nicht vorbereitet."));
    m_impl->in.setValue(index, value);
}

void Statement::setParam(const QString& name, const QVariant& value)
{
    const detail::ParamGroup* g = m_impl->group(name);
    if (!g)
        throw FbError(QStringLiteral("Parameter %1 nicht gefunden.").arg(name));
    // Every position of the name receives the value, so ':nr' used twice is bound with one call.
    for (int i : g->positions)
        m_impl->in.setValue(i, value);
}

void Statement::clearParams()
{
    // The old values stay in the buffer, but nothing reads them while the flag is set.
    for (int i = 0; i < m_impl->in.columns.size(); ++i)
        m_impl->in.setNull(i);
}

void Statement::execute()
{
    if (!m_impl->stmt)
        throw FbError(QStringLiteral("Anweisung ist nicht vorbereitet."));
    auto* tra = static_cast<ITransaction*>(m_impl->transaction->handle());
    StatusHolder& st = m_impl->status;
    m_impl->out.hasRow = false;
    m_impl->executed = false;
    IMessageMetadata* inMeta = m_impl->in.meta;
    void* inBuf = m_impl->in.buffer.empty() ? nullptr : m_impl->in.buffer.data();
    // Not closing the cursor until after that fetch means hasRow tells whether a row came back.
    // executed stays false, so rowsAffected gives -1 for a select.
    if (m_impl->type == StatementType::Select || m_impl->type == StatementType::SelectForUpdate) {
        // A select run as a statement reads its first row only.
        IResultSet* rs = m_impl->stmt->openCursor(st.get(), tra, inMeta, inBuf, m_impl->out.meta, 0);
        st.check();
        const int rc = rs->fetchNext(st.get(), m_impl->out.buffer.data());
        if (st.failed()) {
            FbError e = detail::makeError(st.get());
            st.clear();
            rs->release();
            throw e;
        }
        // With RESULT_NO_DATA, hasRow stays false, and reading a value then throws.
        m_impl->out.hasRow = rc == IStatus::RESULT_OK;
        rs->close(st.get());
        if (st.failed())
            rs->release();
    } else {
        // Statements with output, such as EXECUTE PROCEDURE or INSERT ... RETURNING, fill the
        // output buffer directly and count as having a row.
        const bool hasOut = m_impl->out.meta && !m_impl->out.columns.isEmpty();
        m_impl->stmt->execute(st.get(), tra, inMeta, inBuf, hasOut ? m_impl->out.meta : nullptr,
                              hasOut ? m_impl->out.buffer.data() : nullptr);
        st.check();
        m_impl->out.hasRow = hasOut;
        m_impl->executed = true;
    }
    // Reported only after a successful execute; a failure throws before reaching this line.
    m_impl->transaction->statementDone();
}

bool Statement::hasRow() const { return m_impl->out.hasRow; }
qint64 Statement::rowsAffected() const
{
    // Asked for on demand: it costs an info call the batch loops do not need.
    if (!m_impl->executed || !m_impl->stmt)
        return -1;
    StatusHolder& st = m_impl->status;
    // Each call asks the server again for the counts of the last execute.
    const qint64 n = qint64(m_impl->stmt->getAffectedRecords(st.get()));
    st.check();
    return n;
}

// ---------------------------------------------------------------- Cursor

Cursor::Cursor(Statement& statement) : m_statement(&statement)
{
    m_row = &statement.impl()->out;
    open();
}

Cursor::Cursor(Transaction& transaction, const QString& sql, const QVariantList& params)
    : m_owned(std::make_unique<Statement>(transaction, sql)), m_statement(m_owned.get())
{
    m_row = &m_statement->impl()->out;
    // Values bind by position in list order before the cursor opens.
    for (int i = 0; i < params.size(); ++i)
        m_statement->setParam(i, params[i]);
    open();
}

Cursor::~Cursor()
{
    try {
        close();
    } catch (const std::exception& e) {
        // A failed close must not escape a destructor; the handle is released anyway.
        qWarning("Cursor not closed: %s", e.what());
    } catch (...) {
        qWarning("Cursor not closed");
    }
}

void Cursor::open()
{
    detail::StatementImpl* s = m_statement->impl();
    if (!s->stmt)
        throw FbError(QStringLiteral("Anweisung ist nicht vorbereitet."));
    auto* tra = static_cast<ITransaction*>(s->transaction->handle());
    StatusHolder st;
    s->out.hasRow = false;
    // The values now in the input buffer are sent with the open.
    IResultSet* rs = s->stmt->openCursor(st.get(), tra, s->in.meta, s->in.buffer.empty() ? nullptr : s->in.buffer.data(),
                                         s->out.meta, 0);
    st.check();
    m_resultSet = rs;
}

bool Cursor::next()
{
    // A closed cursor returns false without touching the status.
    auto* rs = static_cast<IResultSet*>(m_resultSet);
    if (!rs)
        return false;
    detail::StatementImpl* s = m_statement->impl();
    StatusHolder& st = s->status;
    const int rc = rs->fetchNext(st.get(), s->out.buffer.data());
    st.check();
    s->out.hasRow = rc == IStatus::RESULT_OK;
    // Reaching the end closes the cursor at once, so isOpen() is false after the last row.
    if (!s->out.hasRow)
        close();
    return s->out.hasRow;
}

bool Cursor::isOpen() const { return m_resultSet != nullptr; }

void Cursor::close()
{
    auto* rs = static_cast<IResultSet*>(m_resultSet);
    if (!rs)
        return;
    // The pointer is cleared before closing, so a failed close never leaves a handle to close
    // twice, and a second call returns at once.
    m_resultSet = nullptr;
    StatusHolder st;
    rs->close(st.get());
    if (st.failed()) {
        // On failure the handle is released and the error is thrown. On success close has already
        // freed it.
        rs->release();
        st.check();
    }
}

} // namespace kv::fb
