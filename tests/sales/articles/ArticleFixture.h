#pragma once
// The customer article rules on a fresh database with two load carriers: one with fixed
// dimensions ("EURO", the builders' carrier) and one without ("GITTER").
#include "sales/articles/SonderpreiseData.h"
#include "support/Builders.h"
#include "support/RulesFixture.h"

namespace kvtest {

class ArticleFixture : public RulesFixture<kv::sales::articles::TSonderpreiseData, kv::sales::articles::ArticleUser> {
protected:
    ArticleFixture() { rights = {QStringLiteral("003.001.")}; }
    void seed() override
    {
        exec(*db,
             "insert into t_lademittel (nr, kurz, name, edi_abmessung) values (1, 'EURO', 'Europalette', "
             "'080012000144')");
        exec(*db,
             "insert into t_lademittel (nr, kurz, name, edi_abmessung) values (2, 'GITTER', 'Gitterbox', "
             "'000000000000')");
    }
    kv::sales::articles::TSonderpreiseData& open(kv::sales::articles::ArticleUser user = {})
    {
        RulesFixture::open(user).initialised = true;
        return *data;
    }
    kv::TOBK_Query& articles() { return data->Articles(); }
    bool at(int nr) { return articles().locate({QStringLiteral("NR")}, {nr}); }
};

} // namespace kvtest
