#pragma once
// The article sheet ("Artikelstammblatt"): the customer article with its dimensions, packing
// and texts, and its price scales, laid out by the report engine.
#include "platform/report/Prepared.h"

#include <QByteArray>

namespace kv::fb {
class Transaction;
}

namespace kv::sales::articles {

// The engine definition of the sheet (data sets "art" and "preise").
QByteArray ArticleSheetDefinition();
QString ArticleSheetArticleSql(); // one bound value: the article
QString ArticleSheetPricesSql();  // one bound value: the article
// The pages of the sheet of article `nr`; throws kv::Error when there is no such article.
kv::report::PreparedReport PrepareArticleSheet(kv::fb::Transaction& tx, int nr);

} // namespace kv::sales::articles
