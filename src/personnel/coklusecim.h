#pragma once

#include <QComboBox>
#include <QPersistentModelIndex>
#include <QStringList>

class QStandardItemModel;

// A choice of several entries, each ticked or not: it shows the values of the ticked
// entries joined by ",", or "Farketmez" (any value) when none is ticked.
class CokluSecim : public QComboBox
{
    Q_OBJECT
public:
    static const QString kFarketmez; // "Farketmez"

    explicit CokluSecim(QWidget *parent = nullptr);

    // One entry per pair: the text shown and the entry's value.
    void doldur(const QList<QPair<QString, QString>> &girdiler);
    void temizle();
    void setTikli(const QString &deger, bool tikli);

    QStringList degerler() const; // of the ticked entries, in entry order
    QString metin() const;

    void showPopup() override;

Q_SIGNALS:
    void tiklerDegisti();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStandardItemModel *m_model;
    QPersistentModelIndex m_basilan; // the entry a press on the open list began on
};
