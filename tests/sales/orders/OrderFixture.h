#pragma once
// The orders rules on a fresh database with the masters the rules read: shipping methods,
// a country with its VAT key, order types. The window transaction is made as a window makes it.
#include "core/Config.h"
#include "sales/orders/AuftragData.h"
#include "support/Builders.h"
#include "support/RulesFixture.h"
#include "support/TempDir.h"

namespace kvtest {

// A configuration of a test: the machine file and the per-user settings in the test's folder
// (the program's per-user file is fixed for the whole process).
class UserSettingsConfig final : public kv::TConfig {
public:
    explicit UserSettingsConfig(const TempDir& dir)
        : TConfig(dir.file(QStringLiteral("Kordavent.cfg"))),
          m_user(dir.file(QStringLiteral("Kordavent.ini")), kv::IniFile::Access::Private)
    {}
    QString ReadUserIni(const QString& section, const QString& key, const QString& def = {}) override
    {
        return m_user.readString(section, key, def);
    }
    void WriteUserIni(const QString& section, const QString& key, const QString& value) override
    {
        m_user.writeString(section, key, value);
    }

private:
    kv::IniFile m_user;
};

class OrderFixture : public RulesFixture<kv::sales::orders::TAuftragData, kv::sales::orders::OrderUser> {
protected:
    OrderFixture() { rights = {QStringLiteral("001.001."), QStringLiteral("001.100.")}; }
    void seed() override
    {
        exec(*db, "insert into t_versandart (nr, name, freihaus) values (1, 'Spedition unfrei', 0)");
        exec(*db, "insert into t_versandart (nr, name, freihaus, lkz) values (2, 'Frei Haus', 1, 'A-')");
        exec(*db, "insert into t_steuer (nr, name, wert, gueltig_von, gueltig_bis) values (1, 'MwSt 19%', 19, '01.01.2007', '31.12.2099')");
        exec(*db, "insert into t_steuer (nr, name, wert, gueltig_von, gueltig_bis) values (3, 'USt AT 20%', 20, '01.01.2020', '31.12.2099')");
        exec(*db, "insert into t_laendercode (nr, lkz_intern, lkz, name, steuerkz) values (1, 'D-', 'DE', 'Deutschland', 1)");
        exec(*db, "insert into t_laendercode (nr, lkz_intern, lkz, name, steuerkz, pec_text, pec_wrk2) "
                  "values (2, 'A-', 'AT', 'Österreich', 3, 'Ursprungszeugnis beilegen', 1)");
        for (int art = 0; art <= 8; ++art)
            exec(*db, "insert into t_auftragsart (nr, name) values (?, ?)", {art, QStringLiteral("Art %1").arg(art)});
    }
    kv::TOBK_Query& orders() { return data->Orders(); }
    kv::TOBK_Query& positions() { return data->Positions(); }
    bool at(int orderNr) { return orders().locate({QStringLiteral("NR")}, {orderNr}); }
};

} // namespace kvtest
