#include "componentes.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace orvex {

QLabel *novoTitulo(const QString &texto)
{
    auto *rotulo = new QLabel(texto);
    QFont fonte = rotulo->font();
    fonte.setBold(true);
    fonte.setPointSizeF(fonte.pointSizeF() * 1.3);
    rotulo->setFont(fonte);
    return rotulo;
}

QHBoxLayout *novosBotoes(QDialog *dialogo, const QString &textoVoltar)
{
    auto *ok = new QPushButton(QStringLiteral("ENTER - Ok"));
    auto *voltar = new QPushButton(textoVoltar);
    ok->setDefault(true);
    for (QPushButton *b : {ok, voltar})
        b->setFocusPolicy(Qt::NoFocus);
    QObject::connect(ok, &QPushButton::clicked, dialogo, &QDialog::accept);
    QObject::connect(voltar, &QPushButton::clicked, dialogo, &QDialog::reject);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(ok);
    botoes->addWidget(voltar);
    return botoes;
}

} // namespace orvex
