#pragma once
// The questions and warnings a dataset shows the user. The data layer wires this to the
// program's message helper; tests use a scripted double.
#include <QString>

namespace kv {

enum class PromptAnswer { Yes, No, Cancel };

class IDatasetPrompter {
public:
    virtual ~IDatasetPrompter() = default;
    // A question with Yes/No, or Yes/No/Cancel when withCancel.
    virtual PromptAnswer ask(const QString& text, bool withCancel) = 0;
    // A warning with OK (used by "before post" refusals).
    virtual void warn(const QString& text) = 0;
};

} // namespace kv
