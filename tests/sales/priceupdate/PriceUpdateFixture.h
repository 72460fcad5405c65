#pragma once
// A fresh database with one customer, the price update's rules on their own connection, and
// readers that show a customer article's scales and archive rows as text lines.
#include "platform/dataset/Connection.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "sales/priceupdate/PreisKalkData.h"
#include "support/Builders.h"
#include "support/ScriptedPrompts.h"
#include "support/Statements.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable failure output for texts and lists of texts.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{';
    for (const QString& s : l)
        *os << "\n  \"" << s.toStdString() << '"';
    *os << " }";
}

namespace kvtest {

class PriceUpdateFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = TestDatabase::fresh();
        db = TestDatabase::connect(path);
        kunde = build::customer(*db, {.name = QStringLiteral("Verpackung O'Neill KG")}).nr;
        reconnect();
    }

    // The rules on a connection of their own (again, after a test changed the schema).
    void reconnect()
    {
        data.reset();
        connection.reset();
        rulesDb = TestDatabase::connect(path);
        connection = std::make_unique<kv::TOBK_Connection>(*rulesDb);
        data = std::make_unique<kv::sales::priceupdate::TPreisKalkData>(*connection);
        data->toClipboard = [this](const QString& text) { clipboard = text; };
    }

    int article(QList<build::PriceScaleOptions> scales)
    {
        return build::customerArticle(*db, {.kdnr = kunde, .scales = std::move(scales)}).nr;
    }

    // "menge|preis|freihauspreis|rabatt|kein_rabatt|vermerk|von|bis" per scale, in key order.
    QStringList scales(int sonprNr) const
    {
        return lines(QStringLiteral("select menge, preis, freihauspreis, rabatt, kein_rabatt, vermerk, gueltig_von,"
                                    " gueltig_bis from t_sonder_preise where id=? order by nr"),
                     sonprNr);
    }

    // "datum|notiz|differenz|archiv" per archive row, in key order.
    QStringList archive(int sonprNr) const
    {
        return lines(
            QStringLiteral("select datum, notiz, differenz, archiv from t_preisakt where sonpr_nr=? order by nr"),
            sonprNr);
    }

    QStringList lines(const QString& sql, int key) const
    {
        QStringList out;
        kv::fb::Transaction tx(*db);
        kv::fb::Cursor c(tx, sql, {key});
        while (c.next()) {
            QStringList cells;
            for (int i = 0; i < c.columnCount(); ++i) {
                if (c.isNull(i))
                    cells << QStringLiteral("<null>");
                else if (c.columns()[i].type == kv::fb::SqlType::Double)
                    // Dialect 1 keeps wide NUMERIC columns as doubles: every digit of the declared scale.
                    cells << kv::fb::Decimal::fromDouble(c.asDouble(i), c.columns()[i].scale).toString();
                else if (c.columns()[i].type == kv::fb::SqlType::Timestamp)
                    cells << c.asDateTime(i).date().toString(QStringLiteral("dd.MM.yyyy"));
                else
                    cells << c.asString(i);
            }
            out << cells.join(u'|');
        }
        tx.commit();
        return out;
    }

    ScriptedPrompts prompts;
    QString path;
    std::unique_ptr<kv::fb::Connection> db;
    std::unique_ptr<kv::fb::Connection> rulesDb;
    std::unique_ptr<kv::TOBK_Connection> connection;
    std::unique_ptr<kv::sales::priceupdate::TPreisKalkData> data;
    QString clipboard;
    int kunde = 0;
};

} // namespace kvtest
