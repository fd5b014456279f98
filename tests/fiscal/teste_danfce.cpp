// The DANFCe's data read from the stored XML, and the receipt printer's bytes.
#include "nfce_exemplo.h"

#include "fiscal/danfce.h"
#include "fiscal/danfce_escpos.h"

#include "support/impressao.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace orvex;
using namespace orvex::teste;

TEST(LeituraDanfce, DocumentoAutorizado)
{
    QString erro;
    const auto d = le_danfce(nfeProcExemplo(), &erro);
    ASSERT_TRUE(d) << erro.toStdString();
    EXPECT_EQ(d->chave, chaveOnline);
    EXPECT_EQ(d->nNF, QStringLiteral("1234"));
    EXPECT_EQ(d->serie, QStringLiteral("1"));
    // The emission time is shown in the document's own offset, not converted to the machine's time
    // zone.
    EXPECT_EQ(LinhasDanfce::dataHora(d->dhEmi), QStringLiteral("10/06/2025 14:00:00")) << "a hora local do documento";
    EXPECT_TRUE(d->homologacao());
    EXPECT_FALSE(d->contingencia());
    EXPECT_EQ(d->emitCnpj, QStringLiteral("11222333000181"));
    EXPECT_EQ(d->emitNome, QStringLiteral("EMPRESA EXEMPLO LTDA"));
    EXPECT_EQ(d->emitFantasia, QStringLiteral("LOJA EXEMPLO"));
    EXPECT_EQ(d->emitEndereco.linha(), QStringLiteral("RUA DAS FLORES, 100, CENTRO, SAO PAULO - SP"));
    ASSERT_EQ(d->itens.size(), 1);
    EXPECT_EQ(d->itens[0].cProd, QStringLiteral("000123"));
    EXPECT_EQ(d->itens[0].uCom, QStringLiteral("UN"));
    EXPECT_DOUBLE_EQ(d->itens[0].qCom, 2);
    EXPECT_DOUBLE_EQ(d->itens[0].vUnCom, 30.45);
    EXPECT_DOUBLE_EQ(d->itens[0].vProd, 60.90);
    EXPECT_DOUBLE_EQ(d->vNF, 60.90);
    ASSERT_EQ(d->pagamentos.size(), 1);
    EXPECT_EQ(d->pagamentos[0].tPag, QStringLiteral("01"));
    // 100 paid for a total of 60.90 gives vTroco 39.10.
    EXPECT_DOUBLE_EQ(d->pagamentos[0].vPag, 100);
    ASSERT_TRUE(d->vTroco);
    EXPECT_DOUBLE_EQ(*d->vTroco, 39.10);
    EXPECT_EQ(d->qrCode, qrCodeOnline);
    EXPECT_EQ(d->urlChave, urlChaveSp);
    EXPECT_TRUE(d->autorizada());
    EXPECT_EQ(d->nProt, QStringLiteral("135250000123456"));
    EXPECT_EQ(LinhasDanfce::dataHora(d->dhRecbto), QStringLiteral("10/06/2025 14:00:03"));
    // With no destinatário data the consumer line reads as unidentified.
    EXPECT_EQ(LinhasDanfce::consumidor(*d), QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO"));
}

TEST(LeituraDanfce, DocumentoEmContingencia)
{
    QString erro;
    const auto d = le_danfce(contingenciaExemplo(), &erro);
    ASSERT_TRUE(d) << erro.toStdString();
    EXPECT_EQ(d->chave, chaveOffline);
    EXPECT_EQ(d->tpEmis, 9);
    EXPECT_TRUE(d->contingencia());
    EXPECT_EQ(d->dhCont, QDateTime::fromString(QStringLiteral("2025-06-10T13:55:00-03:00"), Qt::ISODate));
    EXPECT_EQ(d->xJust, QStringLiteral("Sem comunicacao com a SEFAZ autorizadora"));
    EXPECT_FALSE(d->autorizada());
    // The offline sample's QR code is wrapped in CDATA and must still be read as its plain text.
    EXPECT_EQ(d->qrCode, qrCodeOffline) << "o QR em CDATA";
    EXPECT_EQ(d->destCpf, QStringLiteral("12345678909"));
    // The CPF is formatted as 123.456.789-09 and followed by the name.
    EXPECT_EQ(LinhasDanfce::consumidor(*d), QStringLiteral("CONSUMIDOR CPF: 123.456.789-09 MARIA DA SILVA"));
    EXPECT_DOUBLE_EQ(d->itens.at(0).vDesc, 0.90);
    EXPECT_DOUBLE_EQ(d->vDesc, 0.90);
    EXPECT_DOUBLE_EQ(d->vTotTrib, 8.35);
    ASSERT_EQ(d->pagamentos.size(), 2);
    EXPECT_EQ(descricao_pagamento(d->pagamentos[1].tPag), QStringLiteral("Pagamento Instantâneo (PIX) - Dinâmico"));
    EXPECT_EQ(d->infCpl, QStringLiteral("Obrigado pela preferência"));
    // The acquirer's CNPJ of the card group is not the consumer's nor the emitter's.
    EXPECT_EQ(d->emitCnpj, QStringLiteral("11222333000181"));
    EXPECT_TRUE(d->destCnpj.isEmpty());
    using Linha = std::pair<QString, QString>;
    // The discount is shown negative, and the amount to pay is 60,90 - 0,90 = 60,00.
    EXPECT_EQ(LinhasDanfce::totais(*d), (QList<Linha>{{QStringLiteral("Qtde. total de itens"), QStringLiteral("1")},
                                                      {QStringLiteral("Valor total R$"), QStringLiteral("60,90")},
                                                      {QStringLiteral("Desconto R$"), QStringLiteral("-0,90")},
                                                      {QStringLiteral("Valor a Pagar R$"), QStringLiteral("60,00")}}));
}

// A document cut at 900 bytes fails to parse, another root has no NFC-e, and model 55 is refused
// with the model named; only substrings of the messages are checked.
TEST(LeituraDanfce, RecusaOQueNaoEUmaNfce)
{
    struct Caso {
        const char *nome;
        QByteArray xml;
        const char *erro;
    };
    QByteArray nfe = nfeProcExemplo();
    nfe.replace("<mod>65</mod>", "<mod>55</mod>");
    const Caso casos[] = {
        {"XML cortado", nfeProcExemplo().left(900), "XML da NFC-e inválido"},
        {"outro documento", "<retConsStatServ><cStat>107</cStat></retConsStatServ>", "não contém uma NFC-e"},
        {"modelo 55", nfe, "não é uma NFC-e (modelo 55)"},
    };
    for (const Caso &c : casos) {
        QString erro;
        EXPECT_FALSE(le_danfce(c.xml, &erro)) << c.nome;
        EXPECT_TRUE(erro.contains(QString::fromUtf8(c.erro))) << c.nome << ": " << erro.toStdString();
    }
}

TEST(LeituraDanfce, FormasDePagamentoEChave)
{
    // Code 99 uses xPag as its description when it is given, otherwise the generic "Outros".
    const std::tuple<const char *, const char *, const char *> casos[] = {
        {"01", "", "Dinheiro"},
        {"03", "", "Cartão de Crédito"},
        {"04", "", "Cartão de Débito"},
        {"20", "", "Pagamento Instantâneo (PIX) - Estático"},
        {"99", "Crediário da casa", "Crediário da casa"},
        {"99", "", "Outros"},
    };
    for (const auto &[tPag, xPag, esperado] : casos)
        EXPECT_EQ(descricao_pagamento(QString::fromLatin1(tPag), QString::fromUtf8(xPag)), QString::fromUtf8(esperado))
            << tPag;
    // The 44 digits are printed in 11 groups of 4.
    EXPECT_EQ(chave_em_grupos(chaveOnline), QStringLiteral("3525 0611 2223 3300 0181 6500 1000 0012 3414 8213 9674"));
}

namespace {

// Reads the XML, then renders it for the given language with the column count for 280 and the
// given feed; a read failure is recorded and gives an empty result.
QByteArray escpos(const QByteArray &xml, LinguagemImpressora linguagem, int avanco = 3)
{
    QString erro;
    const auto d = le_danfce(xml, &erro);
    EXPECT_TRUE(d) << erro.toStdString();
    if (!d)
        return {};
    OpcoesEscPos o;
    o.linguagem = linguagem;
    // colunas_bobina(280) gives 48 columns, the limit checked for every text line.
    o.colunas = colunas_bobina(280);
    o.avanco = avanco;
    o.legenda = QStringLiteral("Tarvio Velt OX - v.1.2.3.4");
    return danfce_escpos(*d, o);
}

// Epson's QR command for the URL: model 2, module 4, level 0, store, print.
QByteArray qrEpson(const QString &url)
{
    const QByteArray dados = url.toUtf8();
    // n counts the URL bytes plus the 3 bytes of "1P0" and is sent as a low and a high byte; a
    // 100-byte URL gives n = 103, sent as 103 and 0.
    const qsizetype n = dados.size() + 3;
    return QByteArray("\x1d(k\x04\x00" "1A2\x00", 9) + QByteArray("\x1d(k\x03\x00" "1C\x04", 8) +
           QByteArray("\x1d(k\x03\x00" "1E0", 8) + QByteArray("\x1d(k") + char(n & 0xFF) + char(n >> 8) + "1P0" +
           dados + QByteArray("\x1d(k\x03\x00" "1Q0", 8);
}

} // namespace

TEST(DanfceEscPos, ComandosEpson)
{
    const QByteArray b = escpos(contingenciaExemplo(), LinguagemImpressora::EscPos, 3);
    EXPECT_TRUE(b.startsWith(QByteArray("\x1b@\x1bt\x10", 5))) << "reinicia e escolhe a página 1252";
    EXPECT_TRUE(b.contains(qrEpson(qrCodeOffline)));
    EXPECT_TRUE(b.endsWith(QByteArray("\r\n\r\n\r\n\x1dV\x41\x00", 10))) << "três linhas de avanço e o corte";
    // Accented texts in CP1252, every line within the 48 columns.
    EXPECT_TRUE(b.contains("Eletr\xf4nica"));
    EXPECT_TRUE(b.contains("EMITIDA EM CONTING\xca" "NCIA"));
    EXPECT_TRUE(b.contains("CONSUMIDOR CPF: 123.456.789-09"));
    // fromLatin1 maps each byte to one character, so line lengths count bytes; lines with ESC or
    // GS command bytes are left out of the width check.
    const QString texto = QString::fromLatin1(b);
    const QStringList linhas = texto.split(QStringLiteral("\r\n"));
    for (const QString &l : linhas) {
        if (!l.contains(QChar(0x1d)) && !l.contains(QChar(0x1b))) {
            EXPECT_LE(l.size(), 48) << l.toStdString();
        }
    }
    // The key in groups, on lines of whole groups.
    EXPECT_TRUE(texto.simplified().contains(QStringLiteral("3525 0611 2223 3300 0181 6500 1000 0012 3494 8213 9670")));
    EXPECT_EQ(texto.count(QStringLiteral("EMITIDA EM CONTING")), 2) << "abaixo do cabeçalho e da identificação";
    // The regex allows any run of spaces, since the value is right-aligned.
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("Troco R\\$ +40,00"))));
    // The -0,90 appears once: on the total's discount line, not on the item.
    EXPECT_EQ(texto.count(QStringLiteral("-0,90")), 1) << "o desconto do item não é impresso, só o do total";
    // A contingency document has no authorisation protocol to print.
    EXPECT_FALSE(texto.contains(QStringLiteral("Protocolo de autoriza")));
}

TEST(DanfceEscPos, CadaLinguagem)
{
    struct Caso {
        LinguagemImpressora linguagem;
        bool comandos; // control codes and the printer's QR command, or plain text with the URL
    };
    const Caso casos[] = {
        {LinguagemImpressora::Bematech, true}, {LinguagemImpressora::Daruma, true},
        {LinguagemImpressora::TextoPuro, false}, {LinguagemImpressora::EscPos, true},
        {LinguagemImpressora::Vox, true},       {LinguagemImpressora::Diebold, true},
    };
    for (const Caso &c : casos) {
        const QByteArray b = escpos(nfeProcExemplo(), c.linguagem, 0);
        const int n = int(c.linguagem);
        // Every language but TextoPuro must emit the Epson QR command and some ESC or GS byte;
        // TextoPuro prints the URL on a line of its own instead.
        EXPECT_EQ(b.contains(qrEpson(qrCodeOnline)), c.comandos) << n;
        EXPECT_EQ(b.contains("\x1b") || b.contains("\x1d"), c.comandos) << n;
        EXPECT_EQ(b.contains(("\r\n" + qrCodeOnline + "\r\n").toUtf8()), !c.comandos) << n;
        // The protocol line and the homologation notice are printed in every language.
        EXPECT_TRUE(b.contains("Protocolo de autoriza\xe7\xe3o: 135250000123456")) << n;
        EXPECT_TRUE(b.contains("EMITIDA EM AMBIENTE DE HOMOLOGA\xc7\xc3O - SEM VALOR")) << n;
    }
    EXPECT_EQ(linguagem_impressora(7), LinguagemImpressora::EscPos);
    EXPECT_EQ(colunas_bobina(280), 48);
    EXPECT_EQ(colunas_bobina(150), 25);
}
