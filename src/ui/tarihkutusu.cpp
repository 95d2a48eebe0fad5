#include "tarihkutusu.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
// The empty box holds this date and shows nothing for it.
const QDate kBos(1900, 1, 1);
} // namespace

TarihKutusu::TarihKutusu(QWidget *parent)
    : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setMinimumDate(kBos);
    setSpecialValueText(QStringLiteral(" "));
    setDate(kBos);
}

QDate TarihKutusu::tarih() const
{
    return date() == kBos ? QDate() : date();
}

void TarihKutusu::setTarih(const QDate &tarih)
{
    setDate(tarih.isValid() ? tarih : kBos);
}

void TarihKutusu::keyPressEvent(QKeyEvent *event)
{
    const bool silme = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    if (silme && (tarih().isNull() || lineEdit()->selectedText().size() >= lineEdit()->text().size())) {
        setTarih({});
        return;
    }
    // Typing into the empty box starts from today, not from the empty marker's year.
    if (tarih().isNull() && !event->text().isEmpty() && event->text().at(0).isDigit()) {
        setDate(QDate::currentDate());
        selectAll();
    }
    QDateEdit::keyPressEvent(event);
}

void TarihKutusu::mousePressEvent(QMouseEvent *event)
{
    const bool bos = tarih().isNull();
    QDateEdit::mousePressEvent(event);
    // The calendar of an empty box opens on today, not on the empty marker's year.
    if (bos && calendarWidget()->isVisible())
        calendarWidget()->setSelectedDate(QDate::currentDate());
}
