#pragma once

#include <QObject>
#include <QString>

#include <functional>

class DataSet;
class QAction;
class QWidget;

// The five commands of every editable list over one data set: "Yeni", "Kaydet"
// (enabled only while there is a change to send), "Sil", "İptal", "Yenile". Each runs
// inside the general error handler. The actions can be put on buttons, menus and the
// record navigator; buttonBar() gives the usual row of buttons.
class ListCommands : public QObject
{
    Q_OBJECT
public:
    ListCommands(DataSet *dataSet, QWidget *window);

    DataSet *dataSet() const { return m_dataSet; }
    QAction *yeni() const { return m_yeni; }
    QAction *kaydet() const { return m_kaydet; }
    QAction *sil() const { return m_sil; }
    QAction *iptal() const { return m_iptal; }
    QAction *yenile() const { return m_yenile; }

    // Asked (Yes/No) before "Sil" deletes; empty: no question. A maker gives the text
    // when asked, to say what hangs on the current row.
    void setDeleteQuestion(const QString &text)
    {
        m_deleteQuestion = [text] {
            return text;
        };
    }
    void setDeleteQuestionMaker(std::function<QString()> text) { m_deleteQuestion = std::move(text); }

    // A row of push buttons for the five commands, in their usual order.
    QWidget *buttonBar(QWidget *parent) const;

    // Sends pending changes, if any (for windows that save when they close).
    void postIfChanged();

Q_SIGNALS:
    void changed(); // after any of the commands ran

private:
    void updateState();

    DataSet *m_dataSet;
    QWidget *m_window;
    std::function<QString()> m_deleteQuestion;
    QAction *m_yeni;
    QAction *m_kaydet;
    QAction *m_sil;
    QAction *m_iptal;
    QAction *m_yenile;
};
