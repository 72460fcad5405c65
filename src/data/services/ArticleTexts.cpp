/*
 * Builds the customer text (C), internal text (I) and production note (P) of one customer article
 * from a single query row that joins t_sonderpreise with the article master. The sections go on in
 * a fixed order: name and material, dimensions, grooving, the EXT/INT notes filtered by
 * FilterSections, tool and print, packaging, customer references, the tube text file, and finally
 * the merge with the free article text. The statement is prepared on the first call and
 * re-executed by later ones, so the returned row stays valid only until the next call.
 */
#include "data/services/ArticleTexts.h"

#include "core/helpers/Format.h"
#include "data/services/Sections.h"
#include "platform/firebird/Statement.h"

#include <QFile>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringList>

namespace kv {

namespace {

const QLatin1String CRLF("\r\n");
const QChar kNbsp(0xA0);

// Display label of t_sonderpreise.rillung in the column dictionary.
const QLatin1String kRillungLabel("RILLUNG");

QString Measure(double value) { return FormatFloat(QStringLiteral("#,##0.0"), value); }
QString Plain(double value) { return FloatToStr(value); }

// A line break is added only between lines, so a text that starts empty never begins with CRLF.
void AppendLine(QString& text, const QString& line)
{
    if (!text.isEmpty())
        text += CRLF;
    text += line;
}

// The flat measures: "B 30,0 x L 40,0 x H 5,0 x 2 Lagen".
QString FlatMeasures(const kv::fb::Row& a)
{
    QString d;
    const double breite = a.asDouble(a.indexOrThrow(QStringLiteral("breite")));
    const double laenge = a.asDouble(a.indexOrThrow(QStringLiteral("laenge")));
    const double hoehe = a.asDouble(a.indexOrThrow(QStringLiteral("hoehe")));
    const qint64 lagen = a.asInt64(a.indexOrThrow(QStringLiteral("lagen")));
    // Each part appears only when positive, so a missing width makes the result start with " x L";
    // width 30, height 5 and 2 layers give "B 30,0 x H 5,0 x 2 Lagen".
    if (breite > 0)
        d += QStringLiteral("B ") + Measure(breite);
    if (laenge > 0)
        d += QStringLiteral(" x L ") + Measure(laenge);
    if (hoehe > 0)
        d += QStringLiteral(" x H ") + Measure(hoehe);
    if (lagen >= 1)
        d += QStringLiteral(" x ") + QString::number(lagen) + QStringLiteral(" Lagen");
    return d;
}

// Tube texts are plain files written on the office PCs: UTF-8 when valid, else Windows-1252.
QStringList ReadTextFileLines(const QString& path)
{
    QFile file(path);
    // An unreadable file gives no lines, so the tube block then holds only its two framing lines.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // Invalid UTF-8 is decoded again as Windows-1252, or as Latin-1 when that codec is not
    // available.
    if (utf8.hasError()) {
        QStringDecoder ansi("windows-1252");
        text = ansi.isValid() ? ansi(bytes) : QString::fromLatin1(bytes);
    }
    // Lone CRs are turned into LFs as well, so files with any line-end style split the same way.
    text.replace(CRLF, QLatin1String("\n")).replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Step of the print text into lines of 34 characters, as the delivery papers' text box holds.
QString PrintTextLines(const QString& text)
{
    QString result;
    QString rest = text;
    // A text of exactly 34 characters stays one piece. For 70 characters the loop emits 34 and 34,
    // then the 2 that remain. Every piece, including the first, is preceded by CRLF.
    while (rest.size() >= 35) {
        result += CRLF + rest.left(34);
        rest = rest.mid(34);
    }
    return result + CRLF + rest;
}

} // namespace

ArticleTexts::ArticleTexts(kv::fb::Transaction& tr, QString schlauchDatei)
    : m_tr(tr), m_schlauchDatei(std::move(schlauchDatei))
{
}

ArticleTexts::~ArticleTexts() = default;

const kv::fb::Row* ArticleTexts::GetArtikelDaten(int nr, int mergeType, QString& P, QString& I, QString& C)
{
    // Prepared once per object and reused; each call only rebinds :nr and executes.
    if (!m_query)
        m_query = std::make_unique<kv::fb::Statement>(m_tr, QStringLiteral(
            "select sp.*, a.Name as Artikelname, a.Material as Artikelmaterial,"
            " a.Masseinheit1 as Artikelmass1, a.Masseinheit2 as Artikelmass2,"
            " a.gesamt_gewicht, a.zusatz_gewicht, a.kz_schlauch, a.qualitaet as A_Qualitaet,"
            " (select count(*) from t_artikelset s where s.sonpr_nr=sp.nr) as Anzahl_Positionen"
            " from t_sonderpreise sp left join T_ARTIKEL a on a.nr=sp.artikelnr"
            " where sp.nr=:nr"));
    kv::fb::Statement& a = *m_query;
    a.setParam(QStringLiteral("nr"), nr);
    a.execute();
    if (!a.hasRow())
        return nullptr;

    auto text = [&a](const char* column) { return a.asString(a.indexOrThrow(QString::fromLatin1(column))); };
    auto number = [&a](const char* column) { return a.asDouble(a.indexOrThrow(QString::fromLatin1(column))); };
    auto integer = [&a](const char* column) { return a.asInt64(a.indexOrThrow(QString::fromLatin1(column))); };

    // Name, material, quality.
    const QString material = text("Artikelmaterial");
    C = text("Artikelname");
    // The material goes into the customer text only when material_aus is 0, but it always goes
    // into the internal text.
    if (integer("material_aus") == 0 && !material.isEmpty())
        C += CRLF + material;
    if (!material.isEmpty())
        I += material;
    const QString qualitaet = text("A_Qualitaet");
    if (!qualitaet.isEmpty())
        AppendLine(I, qualitaet);

    // Dimensions: profiles (legs and base) in cm, flat goods without unit.
    const double schenkel1 = number("schenkel1");
    const double schenkel2 = number("schenkel2");
    const double basisbreite = number("basisbreite");
    // Starting with CRLF puts the dimensions on their own line in both C and I, even when no
    // measure is set.
    QString d = CRLF;
    // Profiles print as legs and base separated by slashes; legs 3 and 3 with base 10 and length
    // 200 give "3/10/3 x 200,0 cm". With no first leg, the base has no leading slash.
    if (schenkel1 > 0 || schenkel2 > 0 || basisbreite > 0) {
        if (schenkel1 > 0)
            d += Plain(schenkel1);
        if (basisbreite > 0)
            d += (schenkel1 > 0 ? QStringLiteral("/") : QString()) + Plain(basisbreite);
        if (schenkel2 > 0)
            d += QStringLiteral("/") + Plain(schenkel2);
        const double laenge = number("laenge");
        if (laenge > 0)
            d += QStringLiteral(" x ") + Measure(laenge);
        d += QStringLiteral(" cm");
        // For profiles, the internal text also gets the flat measures on a line of their own,
        // placed before the profile line.
        I += CRLF + FlatMeasures(a) + QStringLiteral(" cm");
    } else {
        d += FlatMeasures(a);
    }
    C += d;
    I += d;

    const QString rillung = text("rillung");
    const QString rillungLine = kRillungLabel + u' ' + rillung;
    const QString vermerk = text("vermerk_extern_lang");

    // Customer notes; they end with a line break of their own.
    const QString extern_ = FilterSections(vermerk, QStringLiteral("EXT"));
    // FilterSections ends every line with CRLF, so a non-empty note already ends the customer text
    // with a line break.
    if (!rillung.isEmpty())
        C += CRLF + rillungLine;
    if (!extern_.isEmpty())
        C += CRLF + extern_;

    // Internal notes.
    const QString intern = FilterSections(vermerk, QStringLiteral("INT"));
    if (!rillung.isEmpty()) {
        I += CRLF + rillungLine;
        // The production note is set to the grooving line here; the later parts are appended to
        // it.
        P = rillungLine;
    }
    if (!intern.isEmpty()) {
        I += CRLF + intern;
        AppendLine(P, intern);
    }

    // Tool and print.
    const QString werkzeugnr = text("werkzeugnr");
    const QString aufdruck = text("produktaufdruck");
    const bool toolOrPrint = !werkzeugnr.isEmpty() || !aufdruck.isEmpty();
    if (toolOrPrint) {
        // The internal note already ends with CRLF. Without one, a CRLF is added here instead, so
        // the tool and print block follows a blank line in both cases.
        if (intern.isEmpty()) {
            if (!I.isEmpty())
                I += CRLF;
            if (!P.isEmpty())
                P += CRLF;
        }
        if (!werkzeugnr.isEmpty()) {
            AppendLine(I, QStringLiteral("Werkzeugnr.: ") + werkzeugnr);
            AppendLine(P, QStringLiteral("Werkzeugnr.: ") + werkzeugnr);
        }
        if (!aufdruck.isEmpty()) {
            AppendLine(I, QStringLiteral("Aufdruck:"));
            // In the internal text the print follows the label in 34-character lines, while the
            // production note gets it unbroken.
            I += PrintTextLines(aufdruck);
            AppendLine(P, QStringLiteral("Aufdruck:") + CRLF + aufdruck);
        }
    }

    // Packaging.
    const QString lademittel = text("lademittel");
    const QString packmittel = text("packmittel");
    if (!lademittel.isEmpty() || !packmittel.isEmpty()) {
        // The separator is skipped only when the internal note was the last thing written, because
        // that note already ends with CRLF.
        if (!I.isEmpty() && !(!intern.isEmpty() && !toolOrPrint))
            I += CRLF;
        if (!lademittel.isEmpty()) {
            AppendLine(I, QStringLiteral("Lademittel: ") + lademittel);
            const qint64 anzahl = integer("lademittel_anzahl");
            // The count goes on the same line, as in "Lademittel: X: 3". The box size is shown
            // only when all three sides are at least 1.
            if (anzahl >= 1)
                I += QStringLiteral(": ") + QString::number(anzahl);
            const qint64 b = integer("LM_B"), l = integer("LM_L"), h = integer("LM_H");
            if (b >= 1 && l >= 1 && h >= 1)
                I += CRLF + QStringLiteral("      BxLxH: %1x%2x%3 mm").arg(b).arg(l).arg(h);
        }
        if (!packmittel.isEmpty()) {
            AppendLine(I, QStringLiteral("Packmittel: ") + packmittel);
            const qint64 anzahl = integer("packmittel_anzahl");
            if (anzahl >= 1)
                I += QStringLiteral(": ") + QString::number(anzahl);
        }
    }

    // Customer references.
    if (extern_.isEmpty())
        C += CRLF;
    // The CRLF above makes up for a missing external note, so the references always follow a blank
    // line.
    const struct {
        const char* column;
        const char* label;
    } references[] = {{"artikelnr_extern", "Kd.Art.Nr."},
                      {"artikelname_extern", "Kd.Art.Bez."},
                      {"bestellnr_extern", "Kd.Best.Nr."},
                      {"ARTIKELNR_GROSSHDLR", "GH-Artikelnr."},
                      {"Aenderung_konstruktion", "Änd.Konstr."}};
    for (const auto& ref : references) {
        const QString value = text(ref.column);
        if (!value.isEmpty())
            C += CRLF + QString::fromUtf8(ref.label) + u' ' + value;
    }

    // Tube products: the configured text framed by lines of a lone 0xA0.
    if (integer("kz_schlauch") != 0 && !m_schlauchDatei.isEmpty() && QFile::exists(m_schlauchDatei)) {
        C += CRLF + kNbsp + CRLF;
        for (const QString& line : ReadTextFileLines(m_schlauchDatei))
            C += line + CRLF;
        C += kNbsp + CRLF;
    }

    // Merge with the free article text.
    const int merge = mergeType == MergeOwn ? int(integer("artikeltext_mergetype")) : mergeType;
    const QString artikeltext = text("artikeltext");
    switch (merge) {
    case MergeBefore: C = artikeltext + CRLF + C; break;
    case MergeAfter: C = C + CRLF + artikeltext; break;
    case MergeReplace: C = artikeltext; break;
    default: break;
    }
    // The row is the object's own statement, still positioned on the article.
    return &a;
}

} // namespace kv
