/*
 * Prints a receipt-printer test page for a terminal folder from the command line. It opens the
 * terminal's Dm and builds an Impressao over a CUPS spooler addressed by name, with an
 * InteracaoTexto for any user prompts. The page's lines come from the printer model's control
 * strings and the terminal's settings. When printing fails, whatever the printing code tried to
 * show the user becomes *erro.
 */
#include "impressora.h"

#include "data/dm.h"
#include "data/funcoes.h"
#include "data/interacao.h"
#include "print/cups.h"
#include "print/impressao.h"
#include "print/spooler.h"

namespace orvex::admin {

namespace {

// On the command line, what the terminal would show in a box comes back as the error.
class InteracaoTexto final : public Interacao
{
public:
    // Every alert and message, in order, later joined with line breaks into the error text.
    QStringList mensagens;

    void bipe() override {}
    // Every question is declined: alerts return false, senha gives no user and escolhe returns -1.
    // Nothing waits for an answer on the command line.
    bool alerta(const QString &m, int, const QString &) override
    {
        mensagens << m;
        return false;
    }
    bool alertaLista(const QString &m, const QString &, const QStringList &, bool, int) override
    {
        mensagens << m;
        return false;
    }
    void alertaTef(const QString &m, int, int) override { mensagens << m; }
    void mensagem(const QString &texto) override { mensagens << texto; }
    std::optional<Usuario> senha(int, Autenticador &) override { return std::nullopt; }
    int escolhe(const QString &, const QStringList &) override { return -1; }
};

} // namespace

bool imprimePaginaTeste(const QString &pastaTerminal, QString *erro)
{
    Dm dm(pastaTerminal);
    if (!dm.abre(erro))
        return false;
    SpoolerCups cups;
    SpoolerPorNome spooler(dm.pastaTrabalho(), cups);
    InteracaoTexto texto;
    Impressao impressao(dm.local(), dm.banco(), dm.path(), spooler, texto);

    const ModeloImpressora m = impressao.modelo();
    const int codigo = dm.path().inteiro(QStringLiteral("OX_Impressora_modelo"));
    QString regua;
    // One digit per column, the last digit of its position. A 48-column model gets 1234567890 four
    // times and then 12345678.
    for (int i = 1; i <= m.largura; ++i)
        regua += QString::number(i % 10);
    const QStringList linhas = {
        m.ativa_expandido + centraliza(QStringLiteral("TESTE DE IMPRESSAO"), m.largura / 2) + m.desativa_expandido,
        QStringLiteral("Impressora: ") + dm.path().texto(QStringLiteral("OX_Nome_Impressora_80mm")),
        QStringLiteral("Modelo....: ") + (m.valido ? QString::number(codigo) : QStringLiteral("nenhum (sem códigos)")),
        regua,
        m.ativa_negrito + QStringLiteral("Negrito") + m.desativa_negrito + u' ' + m.ativa_comprimido +
            QStringLiteral("Comprimido") + m.desativa_comprimido,
        QStringLiteral("Acentos: ação, pé, vovô, açúcar, à vista"),
        QStringLiteral("Valor R$ ") + formata_valor(1234.56).trimmed(),
    };
    // The installer checks the drawer too: the page kicks it.
    if (!impressao.imprime_documento(linhas, true, Gaveta::Abre)) {
        // erro is optional; with a null pointer the messages are dropped.
        if (erro)
            *erro = texto.mensagens.join(u'\n');
        return false;
    }
    return true;
}

} // namespace orvex::admin
