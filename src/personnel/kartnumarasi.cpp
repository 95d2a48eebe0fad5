/*
 * Rewrites the card number of every new or edited row in the data set into the form kartnoBicimi
 * gives, before the rows are saved.
 */
#include "kartnumarasi.h"

#include "dataset.h"
#include "metin.h"

void kartNumaralariniBicimle(DataSet &kartlar)
{
    const int kartno = kartlar.fieldIndex(QStringLiteral("kartno"));
    const auto degisti = [&kartlar](int r) {
        for (int c = 0; c < kartlar.columnCount(); ++c) {
            if (kartlar.isDirty(kartlar.index(r, c)))
                return true;
        }
        return false;
    };
    for (int r = 0; r < kartlar.rowCount(); ++r) {
        const QModelIndex i = kartlar.index(r, kartno);
        // Rows without any dirty cell are skipped, so a stored card is reformatted only once it
        // has been edited.
        if (!degisti(r))
            continue;
        const QString yazilan = kartlar.data(i, Qt::EditRole).toString();
        // setData runs only when the form differs, so a number already in form does not make the
        // row dirty again.
        if (kartnoBicimi(yazilan) != yazilan)
            kartlar.setData(i, kartnoBicimi(yazilan));
    }
}
