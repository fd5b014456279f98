#include "imprime_danfce.h"

#include "config_fiscal.h"
#include "danfce.h"
#include "danfce_escpos.h"
#include "danfce_grafico.h"

#include "data/dm.h"
#include "data/interacao.h"
#include "data/log.h"
#include "data/maquina.h"
#include "print/grafico.h"
#include "print/impressao.h"
#include "print/terminal.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace orvex {

ModeloDanfce modelo_danfce(const ConfigTerminal &path)
{
    const int modelo = path.inteiro(QStringLiteral("NFCE_Modelo_de_DANFCE"));
    return modelo == 1 || modelo == 2 ? ModeloDanfce(modelo) : ModeloDanfce::Bobina80mm;
}

QString legenda_danfce()
{
    return QStringLiteral("Tarvio Velt OX - v.") + versao_programa();
}

namespace {

// A picture file named by a setting: only when the text is set and the file is there.
QString logoExistente(const QString &arquivo)
{
    return !arquivo.trimmed().isEmpty() && QFileInfo(arquivo.trimmed()).isFile() ? arquivo.trimmed() : QString();
}

bool imprimeEscPos(Terminal &terminal, const DadosDanfce &dados)
{
    const ConfigTerminal &path = terminal.path();
    OpcoesEscPos opcoes;
    opcoes.linguagem = linguagem_impressora(path.inteiro(QStringLiteral("NFCE_Modelo_de_Impressora_ESC_POS")));
    opcoes.colunas = colunas_bobina(largura_bobina(path.inteiro(QStringLiteral("OX_Largura_Danfce"))));
    opcoes.avanco = path.inteiro(QStringLiteral("NFCE_Avanco_Impressora_ESC_POS"));
    opcoes.legenda = legenda_danfce();
    // The bytes go through a file of the working folder, kept until the next
    // receipt, so what the printer got can be looked at.
    const QString arquivo = QDir(terminal.dm().pastaTrabalho()).filePath(QStringLiteral("qesto.txt"));
    QSaveFile f(arquivo);
    const QByteArray bytes = danfce_escpos(dados, opcoes);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        terminal.interacao().alerta(QStringLiteral("Não foi possível gravar %1: %2").arg(arquivo, f.errorString()));
        return false;
    }
    QString erro;
    if (!terminal.impressao().imprime_arquivo_danfce(arquivo, &erro)) {
        if (!erro.isEmpty())
            terminal.interacao().alerta(erro);
        return false;
    }
    return true;
}

// The drawn variants' options: A4 pages, or the roll (also for the ESC/POS
// variant when it is drawn, as for a PDF).
OpcoesDanfce opcoesGraficas(Terminal &terminal, ModeloDanfce modelo)
{
    const ConfigTerminal &path = terminal.path();
    OpcoesDanfce opcoes;
    const QString logoTerminal = logoExistente(path.texto(QStringLiteral("NFCe_Pasta_Logo")));
    if (modelo == ModeloDanfce::A4) {
        opcoes = opcoes_danfce_a4();
        // The shop's logo of the A4 receipt, unless the terminal names its own.
        if (const auto fiscal = ConfigFiscal::le(terminal.dm().banco()))
            opcoes.logo = logoExistente(fiscal->pastalogo);
        if (!logoTerminal.isEmpty())
            opcoes.logo = logoTerminal;
    } else {
        opcoes = opcoes_danfce_bobina(path.inteiro(QStringLiteral("OX_Largura_Danfce")),
                                      path.inteiro(QStringLiteral("NFCE_Avanco_Impressora_ESC_POS")));
        opcoes.logo = logoTerminal;
    }
    opcoes.legenda = legenda_danfce();
    return opcoes;
}

} // namespace

bool GravarDANFCePdf(Terminal &terminal, const QByteArray &xml, const QString &arquivo, QString *erro)
{
    const auto dados = le_danfce(xml, erro);
    if (!dados)
        return false;
    const OpcoesDanfce opcoes = opcoesGraficas(terminal, modelo_danfce(terminal.path()));
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    return grava_pdf(DocumentoDanfce(*dados, opcoes), arquivo, erro);
}

bool ImprimirDANFCe(Terminal &terminal, ImpressaoGrafica &grafica, const QByteArray &xml)
{
    QString erro;
    const auto dados = le_danfce(xml, &erro);
    if (!dados) {
        terminal.interacao().alerta(QStringLiteral("Não foi possível imprimir o DANFCe"), 0, erro);
        return false;
    }
    // The settings as they are now, so a change counts from the next receipt;
    // should the private database fail, the ones read before still print it.
    if (QString falha; !terminal.dm().relePath(&falha))
        terminal.log().grava_log(QStringLiteral("DANFCe com a configuração anterior do terminal: ") + falha);
    const ConfigTerminal &path = terminal.path();
    const ModeloDanfce modelo = modelo_danfce(path);
    if (modelo == ModeloDanfce::EscPos)
        return imprimeEscPos(terminal, *dados);

    const OpcoesDanfce opcoes = opcoesGraficas(terminal, modelo);
    return grafica.imprime(DocumentoDanfce(*dados, opcoes), path.texto(QStringLiteral("NFCE_Nome_impressora_padrao")),
                           path.booleano(QStringLiteral("nfce_preview")));
}

} // namespace orvex
