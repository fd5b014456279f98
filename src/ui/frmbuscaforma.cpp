#include "frmbuscaforma.h"

#include "data/interacao.h"

#include <QLineEdit>
#include <QSignalBlocker>

namespace orvex {

frmbuscaforma::frmbuscaforma(const Banco &banco, Interacao &interacao, const FiltroFormas &filtro, QWidget *pai)
    : DialogoBusca(QStringLiteral("Formas de Pagamento"), QStringLiteral("Formas de Pagamento"),
                   QStringLiteral("ESC - Voltar"), pai, u'\uffff')
    , m_interacao(interacao)
    , m_lista(banco)
{
    setObjectName(QStringLiteral("frmbuscaforma"));
    // The keys typed on the grid are shortcuts, not a text to search for.
    campoBusca()->hide();
    defineModelo(&m_lista);
    m_lista.abre(filtro);
    posiciona(0);
}

std::optional<QString> frmbuscaforma::escolhe(const Banco &banco, Interacao &interacao, const FiltroFormas &filtro,
                                              QWidget *pai)
{
    frmbuscaforma janela(banco, interacao, filtro, pai);
    janela.exec();
    return janela.descricaoEscolhida();
}

std::optional<QString> frmbuscaforma::descricaoEscolhida() const
{
    const auto forma = escolhido();
    return forma ? std::optional(forma->value(QStringLiteral("descricao")).toString()) : std::nullopt;
}

void frmbuscaforma::textoMudou(const QString &texto)
{
    if (texto.isEmpty())
        return;
    {
        // Clearing under the blocker empties the field without calling textoMudou again, so each
        // key is read on its own and only the character just typed counts as the shortcut.
        const QSignalBlocker bloqueio(campoBusca());
        campoBusca()->clear();
    }
    const int linha = m_lista.linhaDoAtalho(texto.back());
    if (linha < 0) {
        m_interacao.alerta(QStringLiteral("Sem associação para este atalho !"));
        return;
    }
    posiciona(linha);
    accept();
}

} // namespace orvex
