#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace orvex {

// The keyboard order of a window's fields, as data: Enter and Down go to the
// next field, Up to the previous one; Enter on the last field runs `aoFim`
// (usually the dialog's confirm button). Hidden and disabled fields are
// passed over; the first and last fields do not wrap around. A window whose
// fields do their own work on Enter takes only the arrows (`Setas`), and
// moves on with `avanca` when that work is done. The window's own filters,
// installed after this, see each key first.
//
//     new OrdemCampos(this, {m_edtvalor, m_edttaxa, m_edttotal}, [this] { confirma(); });
class OrdemCampos final : public QObject
{
public:
    enum class Teclas { EnterESetas, Setas };

    OrdemCampos(QObject *dono, const QList<QWidget *> &campos, std::function<void()> aoFim = {},
                Teclas teclas = Teclas::EnterESetas);

    // The focus to the field after (or before) this one that can take it.
    void avanca(QWidget *de);
    void recua(QWidget *de);

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void move(QWidget *de, int passo);

    QList<QPointer<QWidget>> m_campos;
    std::function<void()> m_aoFim;
    Teclas m_teclas;
};

} // namespace orvex
