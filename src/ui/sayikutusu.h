#pragma once

#include "columnlimit.h"

#include <QLineEdit>

// The one number field of the programs: shows a number in Turkish ("85,50"), reads what
// the clerk types ("85,50", also "85.50") and takes only what its column can hold. Text
// that is not such a number stays in the field and is refused with a message when the
// clerk leaves the field or presses Enter; it is never sent as it is.
class SayiKutusu : public QLineEdit
{
    Q_OBJECT
public:
    SayiKutusu(const ColumnLimit &limit, const QString &etiket, QWidget *parent = nullptr);

    void setDeger(const QVariant &deger);
    // The number typed (an empty field: no value), or an invalid QVariant when the text
    // is not one the column can hold; `neden` then says why.
    QVariant deger(QString *neden = nullptr) const;
    // The same for any text.
    QVariant oku(const QString &metin, QString *neden = nullptr) const;
    // Shows why the text is refused, once for the same text.
    void uyar();
    // True when the field is empty or holds a number its column can hold; otherwise says
    // why (once for the same text) and puts the focus on the field.
    bool denetle();

private:
    ColumnLimit m_limit;
    QString m_etiket;
    QString m_uyarilan; // the text last refused with a message
};
