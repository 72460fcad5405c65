#include "platform/firebird/SqlText.h"

namespace kv::fb {

namespace {

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// When a string literal or comment starts at i, returns the index after it; else i.
qsizetype skipLiteral(const QString& s, qsizetype i)
{
    const qsizetype n = s.size();
    // i must be below s.size(). An unterminated literal or comment runs to the end of the text.
    const QChar c = s[i];
    if (c == u'\'' || c == u'"') {
        qsizetype j = i + 1;
        while (j < n) {
            if (s[j] == c) {
                // Example: in 'it''s' the doubled quote at index 3 is stepped over in one move,
                // and the function returns 7, the index after the closing quote.
                if (j + 1 < n && s[j + 1] == c) { // doubled quote inside the literal
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    }
    if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
        const qsizetype e = s.indexOf(u'\n', i);
        // The newline is consumed as well, so scanning resumes on the following line.
        return e < 0 ? n : e + 1;
    }
    if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
        const qsizetype e = s.indexOf(QStringLiteral("*/"), i + 2);
        return e < 0 ? n : e + 2;
    }
    return i;
}

// Skips white space and comments.
qsizetype skipBlank(const QString& s, qsizetype i)
{
    const qsizetype n = s.size();
    while (i < n) {
        if (s[i].isSpace()) {
            ++i;
            continue;
        }
        // Only '-' or '/' can start a comment here. A quote is not skipped, so a string literal
        // ends the blank run.
        if ((s[i] == u'-' || s[i] == u'/')) {
            const qsizetype j = skipLiteral(s, i);
            if (j != i) {
                i = j;
                continue;
            }
        }
        break;
    }
    return i;
}

// Calls f(word) for every identifier outside literals and comments.
template <typename F>
void forEachWord(const QString& s, F&& f)
{
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype j = skipLiteral(s, i);
        if (j != i) {
            i = j;
            continue;
        }
        if (isIdentChar(s[i])) {
            qsizetype e = i;
            while (e < n && isIdentChar(s[e]))
                ++e;
            if (!f(QStringView(s).mid(i, e - i)))
                return;
            i = e;
            continue;
        }
        ++i;
    }
}

bool eq(QStringView a, const char* b)
{
    return a.compare(QLatin1StringView(b), Qt::CaseInsensitive) == 0;
}

// For a statement carrying a PSQL body written without SET TERM: is the body complete?
bool psqlBodyOpen(const QString& text)
{
    if (!definesPsql(text))
        return false;
    bool seenAs = false, seenBegin = false;
    int depth = 0;
    // Words inside strings and comments are ignored. BEGIN and CASE each open a level and END
    // closes one, so a CASE ... END inside a body does not end the body.
    forEachWord(text, [&](QStringView w) {
        if (eq(w, "AS"))
            seenAs = true;
        else if (eq(w, "BEGIN")) {
            seenBegin = true;
            ++depth;
        } else if (eq(w, "CASE"))
            ++depth;
        else if (eq(w, "END"))
            --depth;
        return true;
    });
    if (!seenAs)
        return false; // e.g. "alter trigger x inactive"
    // Example: 'create trigger t for x as begin if (a) then begin end' ends at depth 1, so the
    // body is still open and the next ';' belongs to it. A header past AS with no BEGIN yet, such
    // as a declaration part, also counts as open.
    return !seenBegin || depth > 0;
}

bool startsWithWordsAt(const QString& s, qsizetype i, const char* w1, const char* w2)
{
    auto word = [&](qsizetype& p, const char* w) {
        const auto len = qsizetype(qstrlen(w));
        if (QStringView(s).mid(p, len).compare(QLatin1StringView(w), Qt::CaseInsensitive) != 0)
            return false;
        // The word must not run on into further identifier characters, so 'SETTING' does not match
        // 'SET'.
        if (p + len < s.size() && isIdentChar(s[p + len]))
            return false;
        p += len;
        return true;
    };
    qsizetype p = i;
    if (!word(p, w1))
        return false;
    p = skipBlank(s, p);
    return word(p, w2);
}

ScriptStatement classify(const QString& text, int line)
{
    ScriptStatement st;
    st.text = text;
    st.line = line;
    // Only exactly 'COMMIT', 'COMMIT WORK', 'ROLLBACK' or 'ROLLBACK WORK' match. Any further word,
    // as in 'COMMIT RETAIN', leaves the entry as Sql for the server.
    const QString w = leadingWords(text, 3);
    if (w == u"COMMIT" || w == u"COMMIT WORK")
        st.kind = ScriptStatement::Commit;
    else if (w == u"ROLLBACK" || w == u"ROLLBACK WORK")
        st.kind = ScriptStatement::Rollback;
    return st;
}

bool isSessionSetting(const QString& text)
{
    static const char* const settings[] = {"SQL", "NAMES", "AUTODDL", "ECHO", "BAIL", "LIST",
                                           "STATS", "COUNT", "PLAN", "HEADING", "WARNINGS",
                                           "TIME", "WIDTH", "BLOB", "ROWCOUNT"};
    // Only the first two words count, in upper case. 'set sql dialect 3' is dropped through 'SQL',
    // while 'set generator g to 5' is not in the list and goes to the server.
    const QStringList w = leadingWords(text, 2).split(u' ');
    if (w.size() < 2 || w[0] != u"SET")
        return false;
    for (const char* s : settings)
        if (w[1] == QLatin1StringView(s))
            return true;
    return false;
}

} // namespace

QString leadingWords(const QString& sql, int count)
{
    QStringList words;
    qsizetype i = skipBlank(sql, 0);
    // Stops at the count or at the first character that cannot start a word, such as '(' or a
    // quote. Comments between words are skipped.
    while (i < sql.size() && words.size() < count && isIdentChar(sql[i])) {
        qsizetype e = i;
        while (e < sql.size() && isIdentChar(sql[e]))
            ++e;
        words.append(sql.mid(i, e - i).toUpper());
        i = skipBlank(sql, e);
    }
    return words.join(u' ');
}

bool definesPsql(const QString& sql)
{
    QString w = leadingWords(sql, 4);
    if (w.startsWith(u"EXECUTE BLOCK"))
        return true;
    // 16 is the length of 'CREATE OR ALTER ' and 9 the length of 'RECREATE '. For CREATE or ALTER
    // the first word is cut at its space, so 'CREATE PROCEDURE P' leaves 'PROCEDURE P'.
    if (w.startsWith(u"CREATE OR ALTER "))
        w = w.mid(16);
    else if (w.startsWith(u"CREATE ") || w.startsWith(u"ALTER "))
        w = w.mid(w.indexOf(u' ') + 1);
    else if (w.startsWith(u"RECREATE "))
        w = w.mid(9);
    else
        return false;
    return w.startsWith(u"PROCEDURE") || w.startsWith(u"TRIGGER") || w.startsWith(u"FUNCTION") ||
           w.startsWith(u"PACKAGE");
}

PositionalSql toPositional(const QString& sql)
{
    PositionalSql out;
    out.sql.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype j = skipLiteral(sql, i);
        if (j != i) {
            out.sql += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        const QChar c = sql[i];
        if (c == u'?') {
            out.names.append(QString());
            out.sql += c;
            ++i;
        } else if (c == u':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == u'_') &&
                   (i == 0 || !isIdentChar(sql[i - 1]))) {
            // Reached only for a colon that is followed by a letter or underscore and not preceded
            // by an identifier character. Example: 'where nr = :nr or :NR' gives 'where nr = ? or
            // ?' with names nr and NR.
            qsizetype e = i + 1;
            while (e < n && isIdentChar(sql[e]))
                ++e;
            out.names.append(sql.mid(i + 1, e - i - 1));
            out.sql += u'?';
            i = e;
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

QList<ScriptStatement> splitScript(const QString& s)
{
    QList<ScriptStatement> out;
    QString term = QStringLiteral(";");
    const qsizetype n = s.size();
    qsizetype i = 0;
    qsizetype lineAt = 0; // line counting is incremental: position and line already counted
    int line = 1;
    // lineOf only moves forward. This works because statement starts are asked for in increasing
    // order.
    auto lineOf = [&](qsizetype pos) {
        for (; lineAt < pos; ++lineAt)
            if (s[lineAt] == u'\n')
                ++line;
        return line;
    };

    while (true) {
        i = skipBlank(s, i);
        if (i >= n)
            break;
        if (startsWithWordsAt(s, i, "SET", "TERM")) {
            // i + 3 and p + 4 step over 'SET' and 'TERM', which startsWithWordsAt has already
            // matched. The new terminator is the next run of non-space characters.
            qsizetype p = skipBlank(s, i + 3);
            p = skipBlank(s, p + 4);
            qsizetype e = p;
            while (e < n && !s[e].isSpace())
                ++e;
            QString newTerm = s.mid(p, e - p);
            // "SET TERM ^ ;" ends with the old terminator; "SET TERM ^;" glues it on.
            if (newTerm.endsWith(term) && newTerm.size() > term.size())
                newTerm.chop(term.size());
            else {
                e = skipBlank(s, e);
                if (QStringView(s).mid(e, term.size()) == term)
                    e += term.size();
            }
            term = newTerm;
            i = e;
            continue;
        }

        const qsizetype start = i;
        qsizetype end = -1;
        while (i < n) {
            const qsizetype j = skipLiteral(s, i);
            if (j != i) {
                i = j;
                continue;
            }
            if (QStringView(s).mid(i, term.size()).compare(term, Qt::CaseInsensitive) == 0) {
                // Only the default ';' is checked against an open PSQL body. After SET TERM, the
                // script marks the end of each body itself.
                if (term == u";" && psqlBodyOpen(s.mid(start, i - start))) {
                    ++i;
                    continue;
                }
                end = i;
                break;
            }
            ++i;
        }
        const QString text = s.mid(start, (end < 0 ? n : end) - start).trimmed();
        i = end < 0 ? n : end + term.size();
        if (text.isEmpty() || isSessionSetting(text))
            continue;
        out.append(classify(text, lineOf(start)));
    }
    return out;
}

} // namespace kv::fb
