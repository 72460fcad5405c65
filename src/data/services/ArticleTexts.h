#pragma once
// The document texts of a customer article (t_sonderpreise) composed from its master data.
#include <QString>

#include <memory>

namespace kv::fb { class Row; class Statement; class Transaction; }

namespace kv {

// Merge of the free article text with the composed customer text.
enum ArtikeltextMerge {
    MergeStandard = 0,   // "Standardtext"
    MergeBefore = 1,     // "vor Standardtext"
    MergeAfter = 2,      // "nach Standardtext"
    MergeReplace = 3,    // "ersetzt Standardtext"
    MergeOwn = -1,       // the article's own artikeltext_mergetype
};

// The article text cursor ("Artikeltext"): one per data module, kept prepared between calls.
class ArticleTexts {
public:
    // `schlauchDatei`: the configured text file for tube products (may be empty).
    explicit ArticleTexts(kv::fb::Transaction& tr, QString schlauchDatei = {});
    ~ArticleTexts();
    ArticleTexts(const ArticleTexts&) = delete;
    ArticleTexts& operator=(const ArticleTexts&) = delete;

    // Composes customer text (assigned), internal text and production note (appended to) of
    // the article `nr`. Returns the cursor row positioned on the article for further columns,
    // or nullptr (outputs untouched) when there is no such article.
    const kv::fb::Row* GetArtikelDaten(int nr, int mergeType, QString& produktionsVermerk,
                                       QString& internText, QString& kundenText);

private:
    kv::fb::Transaction& m_tr;
    QString m_schlauchDatei;
    std::unique_ptr<kv::fb::Statement> m_query;
};

} // namespace kv
