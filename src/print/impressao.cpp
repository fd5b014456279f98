/*
 * Sends the terminal's raw print jobs through the spooler. Each public routine builds its bytes
 * (lines, a framed document, a file's contents, one control code or a decoded report) and ends in
 * envia, which turns the spooler's result into true or into a message to the operator. Printer
 * names and the model number are read from the terminal settings on every call, so a changed
 * setting applies to the next job. Receipts take the path imprime_documento, then
 * imprime_com_cabecalho, then imprime_linhas, then envia.
 */
#include "impressao.h"

#include "documento.h"
#include "relatorio.h"
#include "spooler.h"

#include "data/cp1252.h"
#include "data/dm.h"
#include "data/interacao.h"

#include <QFile>

namespace orvex {

Impressao::Impressao(const Banco &local, const Banco &loja, const ConfigTerminal &path, Spooler &spooler,
                     Interacao &interacao)
    : m_local(local)
    , m_loja(loja)
    , m_path(path)
    , m_spooler(spooler)
    , m_interacao(interacao)
{
}

QString Impressao::impressora80mm() const
{
    return m_path.texto(QStringLiteral("OX_Nome_Impressora_80mm"));
}

ModeloImpressora Impressao::modelo(std::optional<int> codigo) const
{
    return le_modelo(m_local, codigo.value_or(m_path.inteiro(QStringLiteral("OX_Impressora_modelo"))));
}

// Only Impresso counts as printed. The two failures are told to the operator here, so callers only
// see false. The last return covers a situacao value outside the three cases.
bool Impressao::envia(const QString &impressora, const QString &nomeTrabalho, const QByteArray &dados)
{
    const ResultadoSpool r = m_spooler.envia(impressora, nomeTrabalho, dados);
    switch (r.situacao) {
    case ResultadoSpool::Impresso:
        return true;
    case ResultadoSpool::NaoEncontrada:
        m_interacao.mensagem(QStringLiteral("Impressora não encontrada"));
        return false;
    case ResultadoSpool::Falhou:
        m_interacao.mensagem(QStringLiteral("Não foi possível imprimir: %1").arg(r.detalhe));
        return false;
    }
    return false;
}

bool Impressao::imprime_linhas(const QStringList &linhas, const QString &impressora)
{
    return envia(impressora.isEmpty() ? impressora80mm() : impressora, trabalhoLinhas, bytes_das_linhas(linhas));
}

bool Impressao::imprime_com_cabecalho(const QStringList &linhas, const QString &impressora,
                                      std::optional<int> modelo, bool cabecalho, Gaveta gaveta)
{
    std::optional<DadosLoja> loja;
    if (cabecalho) {
        QString erro;
        // Read again for every document, so a change in the back office shows on the next one.
        const auto config = ConfigLoja::le(m_loja, &erro);
        // Without the store data the header cannot be built, so nothing at all is sent; a document
        // is never printed without its header.
        if (!config) {
            m_interacao.mensagem(QStringLiteral("Não foi possível ler os dados da loja para o cabeçalho: %1").arg(erro));
            return false;
        }
        loja = config->dados;
    }
    // this->modelo calls the member function, because the parameter named modelo hides it. The
    // pointer into loja stays valid until the call returns, and it is null when cabecalho is
    // false.
    return imprime_linhas(documento_emoldurado(linhas, this->modelo(modelo), loja ? &*loja : nullptr, gaveta), impressora);
}

bool Impressao::imprime_documento(const QStringList &linhas, bool cabecalho, Gaveta gaveta)
{
    return imprime_com_cabecalho(linhas, {}, std::nullopt, cabecalho, gaveta);
}

bool Impressao::imprime_arquivo_danfce(const QString &arquivo, QString *erro)
{
    // isOpen is false when open failed, and error() catches a read that failed after a good open;
    // in either case nothing is sent. A spooler failure is told through the operator message, not
    // through *erro.
    QFile f(arquivo);
    QByteArray dados;
    if (f.open(QIODevice::ReadOnly))
        dados = f.readAll();
    if (!f.isOpen() || f.error() != QFileDevice::NoError) {
        if (erro)
            *erro = QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(arquivo, f.errorString());
        return false;
    }
    return envia(m_path.texto(QStringLiteral("NFCE_Nome_impressora_padrao")), trabalhoDanfce, dados);
}

bool Impressao::imprime_comando(const QString &texto)
{
    return envia(impressora80mm(), trabalhoComando, para_cp1252(texto));
}

bool Impressao::ImprimirRelatorio(const QString &texto)
{
    // The report is wrapped so the printer is reset first and fed and cut at the end.
    // relatorio_escpos turns these tags into bytes.
    const QString relatorio = QStringLiteral("</zera>") + texto + QStringLiteral("</lf></corte_total>");
    return envia(impressora80mm(), trabalhoRelatorio, relatorio_escpos(relatorio, modelo()));
}

} // namespace orvex
