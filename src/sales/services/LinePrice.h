#pragma once
// The price of an order line: which scale of the customer article applies, at which date, in
// which price column, and which discount. Calculate() only reads; Apply() asks the user where
// the line's current values would be overwritten. The batch command "preis" prints the result.
#include <QDate>
#include <QString>

namespace kv::fb {
class Transaction;
}

namespace kv::sales {

struct LineInput {
    int sonprNr = 0;
    double bestellmenge = 0;   // null quantities come in as 0
    double preis = 0;          // the line's current price and discount
    double rabatt = 0;
    QDate termin;              // the order's delivery date (may be invalid)
    int fertigwoche = 0;       // the order's delivery week
    int kdnr = 0;
    bool freihaus = false;     // the order's shipping method is free-house
    double kundenRabatt = 0;   // the order's customer discount
};

enum class PriceDateFrom { Termin, Week, Today };
enum class DiscountFrom { None, KeinRabatt, Scale, Customer };

struct LinePriceResult {
    bool applies = false;      // false without a customer article: nothing happens
    QString mengeText;         // the quantity as searched ("," → ".", "-" dropped)
    QDate datum;
    PriceDateFrom datumFrom = PriceDateFrom::Today;
    bool found = false;        // a valid scale exists
    int scaleNr = 0;           // t_sonder_preise.nr
    double staffelmenge = 0;
    bool freihausColumn = false; // price taken from freihauspreis
    double preis = 0;          // the scale's price in that column
    double freihauspreis = 0, werkpreis = 0;
    bool kindDiffers = false;  // the customer's default delivery kind is not the order's
    bool samePrices = false;   // kindDiffers and both prices of the scale are equal
    double rabatt = 0;         // the discount the scale proposes
    DiscountFrom rabattFrom = DiscountFrom::None;
    QDate gueltigVon, gueltigBis;
};

// What Apply() leaves on the line.
struct LinePriceChoice {
    double preis = 0;
    double rabatt = 0;
};

class LinePrice {
public:
    // The Monday of ISO week `week` this year, or next year when that week has passed.
    static QDate MondayOfWeek(int week, const QDate& today);
    static QDate PriceDate(const LineInput& in, const QDate& today, PriceDateFrom* from = nullptr);
    static QString MengeText(double menge);

    static LinePriceResult Calculate(kv::fb::Transaction& tx, const LineInput& in, const QDate& today);
    // Asks (kv::Prompts) where a price or discount would change against the user's value.
    static LinePriceChoice Apply(const LinePriceResult& r, const LineInput& in);
    // The result as the batch command prints it, one "key: value" a line.
    static QString Describe(const LinePriceResult& r);
};

} // namespace kv::sales
