#include "danfce_escpos.h"

#include "data/cp1252.h"
#include "data/funcoes.h"
#include "print/documento.h"

#include <QStringList>

#include <algorithm>

namespace orvex {

LinguagemImpressora linguagem_impressora(int configurada)
{
    return configurada >= 0 && configurada <= 5 ? LinguagemImpressora(configurada) : LinguagemImpressora::EscPos;
}

int colunas_bobina(int larguraPontos)
{
    return std::max(20, larguraPontos * 48 / 280);
}

namespace {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;

// The printer's command set. Every language but plain text takes Epson's
// commands for now: the other makers' native QR commands are not confirmed
// here, and most of their receipt printers offer an Epson emulation mode.
class Comandos
{
public:
    explicit Comandos(LinguagemImpressora l) : m_texto(l == LinguagemImpressora::TextoPuro) {}

    bool texto() const { return m_texto; }
    // Reset, then the code page WPC1252 that the text is written in.
    QByteArray inicio() const { return m_texto ? QByteArray() : bytes_impressora({ESC, '@', ESC, 't', 16}); }
    QByteArray negrito(bool ligado) const { return m_texto ? QByteArray() : bytes_impressora({ESC, 'E', ligado ? 1 : 0}); }
    QByteArray centro(bool ligado) const { return m_texto ? QByteArray() : bytes_impressora({ESC, 'a', ligado ? 1 : 0}); }
    // Feeds to the cutter and cuts the paper.
    QByteArray corte() const { return m_texto ? QByteArray() : bytes_impressora({GS, 'V', 65, 0}); }
    // Functions 165, 167, 169, 180 and 181: model 2, module of 4 dots, error
    // level 0 (L), store the data, print the symbol.
    QByteArray qr(const QString &dados) const { return m_texto ? QByteArray() : comando_qrcode(dados, 4, CorrecaoQr::L); }

private:
    bool m_texto;
};

// Fixed-width lines: words wrapped, a word longer than the line cut.
QStringList quebra(const QString &texto, int colunas)
{
    QStringList linhas;
    for (const QString &paragrafo : texto.split(u'\n')) {
        QString linha;
        for (QString palavra : paragrafo.simplified().split(u' ', Qt::SkipEmptyParts)) {
            if (!linha.isEmpty() && linha.size() + 1 + palavra.size() <= colunas) {
                linha += u' ' + palavra;
                continue;
            }
            if (!linha.isEmpty())
                linhas << linha;
            while (palavra.size() > colunas) {
                linhas << palavra.left(colunas);
                palavra = palavra.mid(colunas);
            }
            linha = palavra;
        }
        if (!linha.isEmpty())
            linhas << linha;
    }
    return linhas;
}

// The receipt's lines as they are written, each ending in CR LF.
class Cupom
{
public:
    explicit Cupom(const OpcoesEscPos &o) : c(o.linguagem), m_colunas(std::max(o.colunas, 20)) {}

    void codigo(const QByteArray &b) { m_saida += b; }
    void linha(const QString &texto) { m_saida += para_cp1252(texto) + "\r\n"; }
    // Wrapped to the columns; centred with spaces, which every printer understands.
    void texto(const QString &t, bool centrado = false, bool negrito = false)
    {
        const QStringList linhas = quebra(t, m_colunas);
        if (linhas.isEmpty())
            return;
        if (negrito)
            codigo(c.negrito(true));
        for (const QString &l : linhas)
            linha(centrado ? QString((m_colunas - l.size()) / 2, u' ') + l : l);
        if (negrito)
            codigo(c.negrito(false));
    }
    // A caption on the left and its value on the right.
    void par(const QString &legenda, const QString &valor, bool negrito = false)
    {
        const int lv = int(valor.size());
        // Wrapped only when too long, so an indented caption keeps its indentation.
        const QStringList esquerda = legenda.size() + 1 + lv <= m_colunas
                                         ? QStringList{legenda}
                                         : quebra(legenda, std::max(1, m_colunas - lv - 1));
        if (negrito)
            codigo(c.negrito(true));
        for (qsizetype i = 0; i < std::max<qsizetype>(1, esquerda.size()); ++i) {
            const QString e = esquerda.value(i);
            linha(i == 0 ? e + QString(std::max(1, m_colunas - int(e.size()) - lv), u' ') + valor : e);
        }
        if (negrito)
            codigo(c.negrito(false));
    }
    void regua() { linha(QString(m_colunas, u'-')); }

    QByteArray saida() const { return m_saida; }
    const Comandos c;

private:
    int m_colunas;
    QByteArray m_saida;
};

} // namespace

QByteArray danfce_escpos(const DadosDanfce &d, const OpcoesEscPos &opcoes)
{
    Cupom cupom(opcoes);
    const Comandos &c = cupom.c;
    cupom.codigo(c.inicio());
    // Block I.
    cupom.texto(d.emitFantasia, true, true);
    cupom.texto(d.emitNome, true, d.emitFantasia.isEmpty());
    cupom.texto(LinhasDanfce::cnpjEmitente(d), true);
    cupom.texto(d.emitEndereco.linha(), true);
    cupom.texto(TextosDanfce::titulo, true, true);
    const auto contingencia = [&] {
        cupom.texto(TextosDanfce::contingencia, true, true);
        cupom.texto(TextosDanfce::pendente, true, true);
    };
    if (d.contingencia())
        contingencia();
    // Block II, without the items' discounts and additions.
    cupom.regua();
    cupom.texto(QStringLiteral("Código Descrição"));
    cupom.par(QStringLiteral("Qtde. UN x Vl.Unit."), QStringLiteral("Vl.Total"));
    for (const ItemDanfce &i : d.itens) {
        cupom.texto(i.cProd + u' ' + i.xProd);
        cupom.par(QStringLiteral("  %1 %2 x %3").arg(valor_na_tela(i.qCom, 3), i.uCom, valor_na_tela(i.vUnCom, 2)),
                  LinhasDanfce::dinheiro(i.vProd));
    }
    // Block III.
    cupom.regua();
    for (const auto &[legenda, valor] : LinhasDanfce::totais(d))
        cupom.par(legenda, valor, legenda == TextosDanfce::valorPagar);
    cupom.par(TextosDanfce::formaPagamento, TextosDanfce::valorPago, true);
    for (const PagamentoDanfce &p : d.pagamentos)
        cupom.par(descricao_pagamento(p.tPag, p.xPag), LinhasDanfce::dinheiro(p.vPag));
    if (d.vTroco)
        cupom.par(TextosDanfce::troco, LinhasDanfce::dinheiro(*d.vTroco));
    // Block IV.
    cupom.regua();
    cupom.texto(TextosDanfce::consulteChave, true, true);
    cupom.texto(d.urlChave, true);
    cupom.texto(chave_em_grupos(d.chave), true);
    // Block V: the printer draws the symbol; a text printer shows the address, whole, for the printer to wrap.
    if (c.texto()) {
        cupom.linha(d.qrCode);
    } else if (const QByteArray qr = c.qr(d.qrCode); !qr.isEmpty()) {
        cupom.codigo(c.centro(true) + qr + "\r\n" + c.centro(false));
    }
    // Blocks VI and VII.
    const QString consumidor = LinhasDanfce::consumidor(d);
    cupom.texto(consumidor, true, true);
    if (consumidor != TextosDanfce::consumidorNaoIdentificado)
        cupom.texto(d.destEndereco.linha(), true);
    cupom.texto(LinhasDanfce::identificacao(d), true, true);
    if (d.contingencia()) {
        contingencia();
    } else if (d.autorizada()) {
        cupom.texto(TextosDanfce::protocolo + u' ' + d.nProt, true);
        cupom.texto(TextosDanfce::dataAutorizacao + u' ' + LinhasDanfce::dataHora(d.dhRecbto), true);
    }
    // Blocks VIII and IX.
    if (d.homologacao())
        cupom.texto(TextosDanfce::homologacao, true, true);
    cupom.texto(d.infAdFisco, true);
    cupom.texto(d.xMsg, true);
    cupom.texto(d.infCpl);
    cupom.texto(LinhasDanfce::tributos(d));
    cupom.texto(opcoes.legenda, true);
    for (int i = 0; i < opcoes.avanco; ++i)
        cupom.linha({});
    cupom.codigo(c.corte());
    return cupom.saida();
}

} // namespace orvex
