#include "platform/datavalidation.h"

#include "platform/messagebox.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QValidator>

#include <algorithm>

namespace {

// ASCII digits and nothing else, as typed or pasted. Written out rather than
// as a regular expression: the window shows such a field, and the
// expression engine cost every start a library's worth of memory.
class DigitsValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int & /*position*/) const override
    {
        const bool digitsOnly =
            std::all_of(input.cbegin(), input.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        return digitsOnly ? Acceptable : Invalid;
    }
};

} // namespace

std::optional<int> ReadIntegerInRange(QLineEdit *edit, int minimum, int maximum)
{
    const QString text = edit->text().trimmed();
    bool fitsInt = false;
    const int value = text.toInt(&fitsInt);
    // Digits too many for a number are still a number, and out of range.
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    const bool isInteger = fitsInt || integer.match(text).hasMatch();

    QString problem;
    if (!isInteger)
        problem = QStringLiteral("Please enter an integer.");
    else if (!fitsInt || value < minimum || value > maximum)
        problem = QStringLiteral("Please enter an integer between %1 and %2.").arg(minimum).arg(maximum);

    if (problem.isEmpty())
        return value;

    ShowMessageBox(edit->window(), problem, {}, QMessageBox::Ok, QMessageBox::Warning);
    edit->setFocus();
    edit->selectAll();
    return std::nullopt;
}

void AcceptDigitsOnly(QLineEdit *edit)
{
    edit->setValidator(new DigitsValidator(edit));
}
