/*
 * Keeps one process-wide hash of language texts and settings behind a mutex. LoadTranslations
 * builds a complete hash from t_sprachtext and t_sprachzuordnung and swaps it in. Translate loads
 * the neutral table on first use and looks a text up by language and document code. It registers
 * unknown identifiers in a transaction of its own. TranslationValue reads single entries, and
 * ResetTranslations empties the table so that the next Translate reloads it.
 */
#include "data/services/Translations.h"

#include "core/Log.h"
#include "core/helpers/Format.h"
#include "data/services/ServiceSql.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/Transaction.h"

#include <QHash>
#include <QMutex>
#include <QStringList>

namespace kv {

namespace {

// Process-wide, as every print routine shares it; the mutex only keeps the hash intact.
struct TranslationTable {
    QMutex mutex;
    bool loaded = false;
    QHash<QString, QString> values; // names upper-cased
};

TranslationTable& Table()
{
    static TranslationTable table;
    return table;
}

QString TwoDigits(qint64 number)
{
    return Format(QStringLiteral("%2.2d"), number);
}

// An empty or blank list applies to every document code. Otherwise each comma-separated entry is
// trimmed and compared with the already upper-cased code, so " rg, ls " matches "LS".
bool FormularApplies(const QString& formular, const QString& code)
{
    if (formular.trimmed().isEmpty())
        return true;
    const QStringList codes = formular.toUpper().split(u',');
    for (const QString& c : codes)
        if (c.trimmed() == code)
            return true;
    return false;
}

// Registers an identifier that has no text yet; in its own committed transaction so that the
// caller's work is not affected, and a failure only costs the registration.
void RegisterIdentifier(kv::fb::Connection& connection, const QString& key, const QString& formKey)
{
    try {
        kv::fb::Transaction tr(connection);
        // An identifier known under either the plain or the form-qualified name is not inserted
        // again; only the form-qualified name is ever inserted.
        const auto found = services_detail::FirstValue(
            tr, QStringLiteral(" select first 1 nr from t_sprachid where name in(:k,:fk)"),
            {{"k", key}, {"fk", formKey}});
        if (!found) {
            kv::fb::Statement insert(tr, QStringLiteral(" insert into t_sprachid (aktiv,name) values (1,:name)"));
            insert.setParam(QStringLiteral("name"), formKey);
            insert.execute();
        }
        tr.commit();
    } catch (const kv::Error& e) {
        WriteLogAs(QStringLiteral("Translate"), QStringLiteral("Text-ID %1 nicht angelegt: %2").arg(formKey, e.message()), LogKind::Warning);
    }
}

} // namespace

void LoadTranslations(kv::fb::Transaction& tr, int kdnr, const QString& formular)
{
    // Built apart and swapped in under the lock at the end, so a failing query leaves the previous
    // table in place and readers never see half a table.
    QHash<QString, QString> values;
    {
        kv::fb::Cursor texts(tr, QStringLiteral(
            " select Sprache, (select Name from t_sprachid si where si.nr=st.sprachid) as SprachName, Name "
            " from t_sprachtext st "
            " where  ((select aktiv from t_sprachid si where si.nr=st.sprachid)=1) "
            " and ((select aktiv from t_sprache s where s.nr=st.sprache)=1) "));
        while (texts.next())
            values.insert((TwoDigits(texts.asInt64(QStringLiteral("SPRACHE"))) + u'_' + texts.asString(QStringLiteral("SPRACHNAME"))).toUpper(),
                          texts.asString(QStringLiteral("NAME")));
    }
    const QString code = formular.toUpper();
    // Defaults come first, so a customer without an applicable assignment keeps language "01".
    values.insert(QStringLiteral("SPRACHE"), QStringLiteral("01"));
    values.insert(QStringLiteral("KDNR"), QString::number(kdnr));
    values.insert(QStringLiteral("FORM"), code);
    {
        // In key order, so that "the last applicable assignment wins" means the same every time.
        kv::fb::Cursor assignments(tr, QStringLiteral(" select SPRACHE, FORMULAR  from t_sprachzuordnung where kdnr=:kdnr order by nr"),
                                   {kdnr});
        while (assignments.next()) {
            const QString codes = assignments.asString(QStringLiteral("FORMULAR"));
            if (!FormularApplies(codes, code))
                continue;
            values.insert(QStringLiteral("SPRACHE"), TwoDigits(assignments.asInt64(QStringLiteral("SPRACHE"))));
            QStringList lines = codes.split(u',');
            for (QString& line : lines)
                line = line.trimmed();
            // One trimmed code per line, taken from the applicable assignment's list.
            values.insert(QStringLiteral("SPRACHKDNRFORM"), lines.join(QLatin1String("\r\n")));
        }
    }
    TranslationTable& table = Table();
    QMutexLocker lock(&table.mutex);
    table.values = std::move(values);
    table.loaded = true;
}

QString Translate(kv::fb::Transaction& tr, const QString& text)
{
    TranslationTable& table = Table();
    // Read under the lock but loaded outside it: two first calls may both load, each replacing the
    // table whole.
    bool loaded;
    {
        QMutexLocker lock(&table.mutex);
        loaded = table.loaded;
    }
    if (!loaded)
        LoadTranslations(tr, -1, QString());

    const QString key = text.toUpper();
    QString form;
    {
        QMutexLocker lock(&table.mutex);
        const QString language = table.values.value(QStringLiteral("SPRACHE"));
        form = table.values.value(QStringLiteral("FORM"));
        // Example: language "01", form "RE" and text "Summe" try "01_RE_SUMME", then "01_SUMME".
        for (const QString& name : {language + u'_' + form + u'_' + key, language + u'_' + key}) {
            const auto it = table.values.constFind(name);
            if (it != table.values.constEnd())
                return it.value();
        }
    }
    // The rest comes back upper-cased: "Wert_abc" gives "ABC".
    if (key.startsWith(QLatin1String("WERT_")))
        return key.mid(5);
    // Runs on every miss; with the neutral table FORM is empty, so the registered name begins with
    // "_".
    RegisterIdentifier(tr.connection(), key, form + u'_' + key);
    // Returns the original text, not the upper-cased key.
    return text;
}

QString TranslationValue(const QString& name)
{
    TranslationTable& table = Table();
    QMutexLocker lock(&table.mutex);
    return table.values.value(name.toUpper());
}

void ResetTranslations()
{
    TranslationTable& table = Table();
    QMutexLocker lock(&table.mutex);
    table.values.clear();
    table.loaded = false;
}

} // namespace kv
