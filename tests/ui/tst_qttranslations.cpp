/*
 * Checks that installQtTranslations makes Qt's own standard button texts Turkish, whatever the
 * desktop language, and that it leaves an empty window title empty.
 */
#include "qttranslations.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

// Qt's own texts (standard buttons, dialogs) in Turkish, whatever the desktop's language.
class TestQtTranslations : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void standardButtonsSpeakTurkish()
    {
        auto text = [](QAbstractButton *b) {
            // Drops the & shortcut marks so the comparison does not depend on which letter carries
            // the shortcut.
            return b->text().remove(QLatin1Char('&'));
        };
        // A box made before installing still shows "Yes", so the Turkish texts below come from
        // installQtTranslations.
        QDialogButtonBox before(QDialogButtonBox::Yes | QDialogButtonBox::No);
        QCOMPARE(text(before.button(QDialogButtonBox::Yes)), QStringLiteral("Yes"));

        // Returns whether the translations were installed; they affect only widgets made after
        // this call.
        QVERIFY(installQtTranslations(*qApp));
        QMessageBox box(QMessageBox::Warning, QString(), QStringLiteral("?"), QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(text(box.button(QMessageBox::Yes)), QStringLiteral("Evet"));
        QCOMPARE(text(box.button(QMessageBox::No)), QStringLiteral("Hayır"));
        QCOMPARE(box.windowTitle(), QString()); // an empty caption stays empty
        QDialogButtonBox after(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(text(after.button(QDialogButtonBox::Cancel)), QStringLiteral("İptal"));
    }
};

QTEST_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"
