/*
 * Prints, mails and hands off the documents of one stored sale, known by its number. Each text
 * document goes through imprime, which reloads the sale, gathers the terminal's receipt options
 * and runs a builder lambda; imprimeLinhas alerts when the builder returns no lines, and
 * imprimeTexto sends the lines to the printer. m_gavetaPendente is set by abreGavetaComOPrimeiro
 * and shared by imprimeTexto and nfce: the first successful print or issued NFC-e of a sale with a
 * cash payment opens the drawer and clears it. Graphic documents and e-mail go through
 * documentoGrafico, which checks that the sale has what the model needs and reads the shop data.
 */
#include "documentos_venda.h"

#include "pagamentos.h"

#include "data/banco.h"
#include "data/cp1252.h"
#include "data/dm.h"
#include "data/funcoes.h"
#include "data/interacao.h"
#include "data/permissoes.h"
#include "print/documento.h"
#include "print/grafico.h"
#include "print/impressao.h"
#include "print/terminal.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace orvex {

// Keeps the terminal and the sale number and reads nothing; each document reloads the sale through
// venda().
DocumentosVenda::DocumentosVenda(Terminal &terminal, ExtrasDocumentos extras, qlonglong venda)
    : m_terminal(terminal)
    , m_extras(std::move(extras))
    , m_venda(venda)
{
}

namespace {

// What a sale may lack, as the operator is told.
const QString semDevolucoes = QStringLiteral("Esta receita não possui devoluções !!");
const QString semVale = QStringLiteral("Esta receita não possui vale compras !!");
const QString semEntrega = QStringLiteral("Esta venda não possui programação de entrega !");

// Fills the four id captions: index i reads the key idpdv(i+1).
void legendas(const ConfigTerminal &path, QString (&legenda)[4])
{
    for (int i = 0; i < 4; ++i)
        legenda[i] = path.texto(QStringLiteral("idpdv%1").arg(i + 1));
}

} // namespace

std::optional<VendaGravada> DocumentosVenda::venda()
{
    // A sale that cannot be read is reported to the operator here, so callers only return.
    auto venda = le_venda(m_terminal.dm().banco(), m_venda);
    if (!venda)
        m_terminal.interacao().alerta(QStringLiteral("Não é possível imprimir o movimento !!"));
    return venda;
}

bool DocumentosVenda::imprime(const Texto &documento)
{
    const auto venda = this->venda();
    if (!venda)
        return false;
    const ConfigTerminal &path = m_terminal.path();
    OpcoesComprovante opcoes;
    opcoes.terminal = m_terminal.nome();
    opcoes.codigoDeBarras = path.booleano(QStringLiteral("OX_Imprimir_Codigo_de_Barra_Comprovante"));
    legendas(path, opcoes.legendaId);
    // Only the terms that are set are kept, in order, so an unset second term leaves no blank
    // between the first and third.
    for (int i = 0; i < 4; ++i) {
        const QString termo = path.texto(QStringLiteral("OX_termo_cupom80mm_%1").arg(i + 1));
        if (!termo.isEmpty())
            opcoes.termosCupom << termo;
    }
    // The term hook is optional; a blank or whitespace-only term leaves opcoes.termo empty,
    // otherwise it is split into lines at each newline.
    if (m_extras.termo) {
        const QString termo = m_extras.termo();
        if (!termo.trimmed().isEmpty())
            opcoes.termo = termo.split(u'\n');
    }
    return documento(*venda, m_terminal.impressao().modelo(), opcoes);
}

// An empty document means the sale has nothing of the kind: the operator is told.
bool DocumentosVenda::imprimeLinhas(const VendaGravada &venda, const QStringList &linhas, const QString &falta)
{
    if (linhas.isEmpty()) {
        m_terminal.interacao().alerta(falta);
        return false;
    }
    // Documents printed this way always carry the store header.
    return imprimeTexto(venda, linhas, true);
}

void DocumentosVenda::abreGavetaComOPrimeiro()
{
    // Only marks the drawer; it opens with the next successful print or issued NFC-e of a sale
    // with a cash payment.
    m_gavetaPendente = true;
}

namespace {

bool tomouDinheiro(const VendaGravada &venda)
{
    // Any payment booked to the cash event counts, whatever its value.
    return std::any_of(venda.pagamentos.begin(), venda.pagamentos.end(),
                       [](const PagamentoGravado &p) { return p.evento == EventoPagamento::Caixa; });
}

} // namespace

// The first document printed after a sale that took cash opens the drawer;
// every later one, and every reprint, leaves it shut.
bool DocumentosVenda::imprimeTexto(const VendaGravada &venda, const QStringList &linhas, bool cabecalho)
{
    const Gaveta gaveta = m_gavetaPendente && tomouDinheiro(venda) ? Gaveta::Abre : Gaveta::Fechada;
    if (!m_terminal.impressao().imprime_documento(linhas, cabecalho, gaveta))
        return false;
    // Cleared only once the printer accepted the lines, so a failed print leaves the drawer
    // pending for the next attempt; it is also cleared when this sale took no cash.
    m_gavetaPendente = false;
    return true;
}

bool DocumentosVenda::comprovante()
{
    return imprime([this](const VendaGravada &v, const ModeloImpressora &m, const OpcoesComprovante &o) {
        const QStringList linhas = comprovante_venda(v, m, o);
        // Every copy is attempted even after one fails: the print stands before `&& ok` so it is
        // not short-circuited. With two copies where the first fails, the second still prints and
        // the result is false.
        bool ok = true;
        for (int i = 0; i < copias_comprovante(v); ++i)
            ok = imprimeTexto(v, linhas, true) && ok;
        return ok;
    });
}

bool DocumentosVenda::semDesconto()
{
    return imprime([this](const VendaGravada &v, const ModeloImpressora &m, const OpcoesComprovante &o) {
        return imprimeTexto(v, comprovante_sem_desconto(v, m, o), true);
    });
}

bool DocumentosVenda::carne()
{
    return imprime([this](const VendaGravada &v, const ModeloImpressora &m, const OpcoesComprovante &o) {
        // Only receivable payments make a booklet; without one the empty list brings the alert and
        // carne_pagamento is not called.
        const bool parcelas = std::any_of(v.pagamentos.begin(), v.pagamentos.end(),
                                          [](const PagamentoGravado &p) { return p.evento == EventoPagamento::Receber; });
        return imprimeLinhas(v, parcelas ? carne_pagamento(v, m, o) : QStringList(),
                             QStringLiteral("Esta receita não possui parcelamento !!"));
    });
}

bool DocumentosVenda::vale()
{
    return imprime([this](const VendaGravada &v, const ModeloImpressora &m, const OpcoesComprovante &o) {
        return imprimeLinhas(v, vale_compras(v, m, o), semVale);
    });
}

bool DocumentosVenda::guia()
{
    return imprime([this](const VendaGravada &v, const ModeloImpressora &m, const OpcoesComprovante &o) {
        return imprimeLinhas(v, guia_entrega(v, m, o), semEntrega);
    });
}

bool DocumentosVenda::devolucao()
{
    return imprime([this](const VendaGravada &v, const ModeloImpressora &m, const OpcoesComprovante &o) {
        return imprimeLinhas(v, recibo_devolucao(v, m, o), semDevolucoes);
    });
}

bool DocumentosVenda::pagamentos()
{
    // This document ignores the printer model.
    return imprime([this](const VendaGravada &v, const ModeloImpressora &, const OpcoesComprovante &o) {
        return imprimeLinhas(v, comprovante_pagamento(v, o), QStringLiteral("Este movimento não possui pagamentos !!"));
    });
}

// The graphic document of the stored sale; nothing (the operator told why) when it cannot be made.
std::unique_ptr<DocumentoGrafico> DocumentosVenda::documentoGrafico(ComprovanteGrafico modelo,
                                                                   const VendaGravada &venda, DadosLoja *dadosLoja)
{
    // Only the return, voucher and delivery-guide models need a check; for any other model all
    // three entries are false.
    const std::pair<bool, QString> faltas[] = {
        {modelo == ComprovanteGrafico::Devolucao && venda.devolucoes.isEmpty(), semDevolucoes},
        {modelo == ComprovanteGrafico::Vale && venda.vales.isEmpty(), semVale},
        {modelo == ComprovanteGrafico::GuiaEntrega && venda.entregas.isEmpty(), semEntrega}};
    for (const auto &[falta, mensagem] : faltas)
        if (falta) {
            m_terminal.interacao().alerta(mensagem);
            return nullptr;
        }
    const Banco &loja = m_terminal.dm().banco();
    QString erro;
    // The shop data is read for every graphic document; a failure aborts with the reader's error.
    const auto lidos = ConfigLoja::le(loja, &erro);
    if (!lidos) {
        m_terminal.interacao().alerta(QStringLiteral("Não foi possível ler os dados da loja: %1").arg(erro));
        return nullptr;
    }
    // dadosLoja is optional; email passes one to take the shop's trade name for the subject.
    if (dadosLoja)
        *dadosLoja = lidos->dados;
    OpcoesGraficas opcoes;
    legendas(m_terminal.path(), opcoes.legendaId);
    // A logo.bmp in the work folder is used when present; otherwise opcoes.logo stays unset.
    if (const QString logo = QDir(m_terminal.dm().pastaTrabalho()).filePath(QStringLiteral("logo.bmp")); QFileInfo::exists(logo))
        opcoes.logo = logo;
    // Compositions are read only for the composition model.
    if (modelo == ComprovanteGrafico::Composicao)
        opcoes.composicoes = composicoes_da_venda(loja, venda);
    return comprovante_grafico(modelo, venda, lidos->dados, opcoes);
}

bool DocumentosVenda::grafico(ComprovanteGrafico modelo)
{
    // Without a graphic printer hook nothing is read from the database.
    if (!m_extras.grafica) {
        m_terminal.interacao().alerta(QStringLiteral("Não é possível imprimir o movimento !!"));
        return false;
    }
    const auto venda = this->venda();
    // A null document means the sale could not be read or the model lacked data, and the operator
    // was already told.
    const auto documento = venda ? documentoGrafico(modelo, *venda) : nullptr;
    return documento && m_extras.grafica->imprime(*documento);
}

bool DocumentosVenda::email()
{
    // Without a mail hook it returns false without telling the operator.
    if (!m_extras.enviaEmail)
        return false;
    const auto venda = this->venda();
    DadosLoja loja;
    const auto documento = venda ? documentoGrafico(ComprovanteGrafico::Padrao, *venda, &loja) : nullptr;
    if (!documento)
        return false;
    // The shop's folder for the PDFs it mails, or the terminal's "temp".
    QString pasta;
    // Only the first confignf row is read; a failed query, no row or a blank folder falls back to
    // "temp" under the work folder.
    if (auto q = m_terminal.dm().banco().consulta(QStringLiteral("SELECT pasta FROM confignf")); q && q->next())
        pasta = q->value(0).toString().trimmed();
    if (pasta.isEmpty())
        pasta = QDir(m_terminal.dm().pastaTrabalho()).filePath(QStringLiteral("temp"));
    QString erro;
    // Sale 42, for example, gives PD-42.pdf.
    const QString arquivo = QDir(pasta).filePath(QStringLiteral("PD-%1.pdf").arg(m_venda));
    // mkpath runs first and leaves erro empty when it fails, so an empty erro is shown as the
    // folder message; otherwise grava_pdf's error is shown.
    if (!QDir().mkpath(pasta) || !grava_pdf(*documento, arquivo, &erro)) {
        m_terminal.interacao().alerta(erro.isEmpty() ? QStringLiteral("Não foi possível criar a pasta %1").arg(pasta) : erro);
        return false;
    }
    EmailDocumento email;
    email.assunto = QStringLiteral("Venda ") + loja.fantasia;
    email.corpo << QStringLiteral("Venda Nr.:") + zeros_esquerda(m_venda, 6)
                << QStringLiteral("Data.:") + venda->data.toString(formatoData) + QStringLiteral("  Hora.:") +
                       venda->hora.toString(QStringLiteral("hh:mm:ss"));
    // An empty customer record yields code 0; the name line is added only for a known customer
    // whose code is not 1.
    email.cliente = venda->cliente.value(QStringLiteral("codigo")).toInt();
    if (email.cliente != 1 && !venda->cliente.isEmpty())
        email.corpo << QStringLiteral("Nome.:") + venda->cliente.value(QStringLiteral("nome")).toString();
    email.anexos << arquivo;
    return m_extras.enviaEmail(email);
}

bool DocumentosVenda::ticket()
{
    return imprime([this](const VendaGravada &v, const ModeloImpressora &m, const OpcoesComprovante &o) {
        // The second slip is printed only if the first succeeded, so only the first can open the
        // drawer.
        const auto [primeiro, segundo] = ticket_retirada(v, m, o);
        // Only the first slip goes without the store header.
        return imprimeTexto(v, primeiro, false) && imprimeTexto(v, segundo, true);
    });
}

bool DocumentosVenda::notaFiscal()
{
    // The NF-e program reads the sale from the shop's database; the file only names it.
    const QString arquivo = QDir(m_terminal.dm().pastaTrabalho()).filePath(QStringLiteral("nfe_cupom.ini"));
    // CRLF lines in CP1252; sale 42 on terminal CX1 writes [NFE], Cupom=42 and Terminal=CX1.
    const QString texto = QStringLiteral("[NFE]\r\nCupom=%1\r\nTerminal=%2\r\n").arg(m_venda).arg(m_terminal.nome());
    // QSaveFile writes to a temporary file and replaces nfe_cupom.ini only on commit, so the NFe
    // program never reads a half-written file.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(para_cp1252(texto)) < 0 || !f.commit()) {
        m_terminal.interacao().alerta(QStringLiteral("Não foi possível gravar %1: %2").arg(arquivo, f.errorString()));
        return false;
    }
    // The file stays written even when no NFe program hook is set; the result is then false.
    return m_extras.programaNfe && m_extras.programaNfe(arquivo);
}

bool DocumentosVenda::editaEnderecoEntrega()
{
    // The column order is that of entrega[] and of the edit hook's list: address, district, city,
    // note.
    static const QStringList colunas{QStringLiteral("enderecoentrega"), QStringLiteral("bairroentrega"),
                                     QStringLiteral("cidadeentrega"), QStringLiteral("obsentrega")};
    const Banco &loja = m_terminal.dm().banco();
    QString erro;
    auto q = loja.consulta(QStringLiteral("SELECT %1 FROM cupom10 WHERE numero = ?").arg(colunas.join(u',')), {m_venda},
                           &erro);
    if (!q) {
        m_terminal.interacao().alerta(QStringLiteral("Não foi possível ler o endereço de entrega: %1").arg(erro));
        return false;
    }
    // A sale without a cupom10 row edits four empty strings and is then inserted instead of
    // updated.
    const bool existe = q->next();
    QStringList atual;
    for (int i = 0; i < colunas.size(); ++i)
        atual << (existe ? q->value(i).toString() : QString());
    // No hook, or an empty result from it, leaves the row untouched.
    const auto novo = m_extras.editaEndereco ? m_extras.editaEndereco(atual) : std::nullopt;
    if (!novo)
        return false;
    Valores valores;
    // value(i) gives an empty string for positions the hook's list lacks, so a shorter list blanks
    // the remaining columns.
    for (int i = 0; i < colunas.size(); ++i)
        valores.push_back({colunas.at(i), novo->value(i)});
    const bool ok = existe ? loja.atualiza(QStringLiteral("cupom10"), valores, QStringLiteral("numero = ?"), {m_venda}, &erro)
                           : loja.insere(QStringLiteral("cupom10"),
                                         Valores{{QStringLiteral("numero"), m_venda}} + valores, &erro);
    if (!ok)
        m_terminal.interacao().alerta(QStringLiteral("O endereço de entrega não foi gravado: %1").arg(erro));
    return ok;
}

DesfechoNfce DocumentosVenda::nfce(bool vendaAntiga)
{
    if (!m_extras.nfce)
        return DesfechoNfce::NaoEmitida;
    const auto v = venda();
    if (!v)
        return DesfechoNfce::NaoEmitida;
    // The hook is told whether to open the drawer; only an issued NFC-e clears the pending flag,
    // so any other outcome leaves it for the next printout.
    const DesfechoNfce desfecho = m_extras.nfce(m_venda, vendaAntiga, m_gavetaPendente && tomouDinheiro(*v));
    if (desfecho == DesfechoNfce::Emitida)
        m_gavetaPendente = false;
    return desfecho;
}

bool DocumentosVenda::emailNfce()
{
    if (!m_extras.emailNfce)
        return false;
    // The sale's own document, transmitted, whose XML is kept.
    auto q = m_terminal.dm().banco().consulta(
        QStringLiteral("SELECT n.numero FROM nfce n JOIN cupom c ON c.nfce_numero = n.nfce_numero AND "
                       "n.NFCE_Numero_da_Venda = c.numero WHERE c.numero = ? AND n.NFCe_Transmitida IS TRUE AND "
                       "n.arquivo_XML_Enviado <> ''"),
        {m_venda});
    // Without a transmitted NFC-e with stored XML, the mail hook is not called.
    if (!q || !q->next()) {
        m_terminal.interacao().alerta(QStringLiteral("Não é possível enviar email sem a emissão da NFCe !!"));
        return false;
    }
    // The hook receives nfce.numero, not the sale number.
    return m_extras.emailNfce(q->value(0).toInt());
}

bool DocumentosVenda::emailNfe()
{
    // Without a hook it returns false silently.
    return m_extras.emailNfe && m_extras.emailNfe(m_venda);
}

bool DocumentosVenda::resetaNfce()
{
    // Permission 246 is checked first, then the operator must confirm the warning before anything
    // is written.
    if (!m_terminal.permissoes().autorizado(246)) {
        m_terminal.interacao().alerta(QStringLiteral("(246) Não autorizado !"));
        return false;
    }
    if (!m_terminal.interacao().alerta(QStringLiteral("A NFCe definida para esta receita será resetada !"), 1))
        return false;
    QString erro;
    // Only the sale's link to its NFC-e is cleared; the nfce row itself is not touched here.
    if (!m_terminal.dm().banco().executa(QStringLiteral("UPDATE cupom SET nfce_numero = NULL WHERE numero = ?"), {m_venda},
                                  &erro)) {
        m_terminal.interacao().alerta(QStringLiteral("Não foi possível resetar a NFCe da receita: %1").arg(erro));
        return false;
    }
    return true;
}

} // namespace orvex
