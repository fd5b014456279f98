#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace orvex {

// The keyboard order of a dialog's fields, as data: Enter and Down go to the
// next field, Up to the previous one; Enter on the last field runs `aoFim`
// (usually the dialog's confirm button). The first and last fields do not
// wrap around.
//
//     new OrdemCampos(this, {m_edtvalor, m_edttaxa, m_edttotal}, [this] { confirma(); });
class OrdemCampos final : public QObject
{
public:
    OrdemCampos(QObject *dono, const QList<QWidget *> &campos, std::function<void()> aoFim = {});

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    QList<QPointer<QWidget>> m_campos;
    std::function<void()> m_aoFim;
};

} // namespace orvex
