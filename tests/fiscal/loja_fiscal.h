/*
 * Gives fiscal tests a seeded shop and a way to read results back. LojaFiscal's SetUp runs
 * PorMotor's setup, then prepara_loja_fiscal inserts the emitter, cities, fiscal settings, payment
 * methods, products and customers. A test then stores sales with venda or grava_venda, which write
 * the head to cupom, the lines to cupom1 and the payments to cupom2, and turns a sale into XML
 * with gera, which passes the same number on to gera_nfce. valores pulls element texts out of the
 * XML for assertions, and arquivos_locais builds a local-mode file store over a folder.
 */
#pragma once

// A shop with what an NFC-e needs (the emitter, its city, the fiscal
// settings, methods, products and a customer) and stored sales made in code.
#include "support/bancos_teste.h"

#include "fiscal/gerador_nfce.h"
#include "net/arquivos.h"

#include <QXmlStreamReader>

namespace orvex::teste {

// The texts of every element whose path ends with `caminho` ("ICMSTot/vNF", "det/prod/vDesc").
inline QStringList valores(const QByteArray &xml, const QString &caminho)
{
    QXmlStreamReader r(xml);
    QStringList pilha, achados;
    // Stops at the end of the document or at the first parse error, since atEnd() is true then
    // too; on malformed XML the texts found so far are returned with no error.
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            pilha << r.name().toString();
        } else if (r.isEndElement()) {
            // Pops what the matching start pushed, so pilha is always the path of open elements,
            // such as NFe/infNFe/total/ICMSTot/vNF.
            pilha.removeLast();
        } else if (r.isCharacters() && !r.isWhitespace()) {
            // Matches by characters, not whole steps: "vDesc" matches both det/prod/vDesc and
            // total/ICMSTot/vDesc, while "prod/vDesc" matches only the item's. Whitespace-only
            // text is skipped, so empty elements add nothing.
            if (pilha.join(u'/').endsWith(caminho))
                achados << r.text().toString();
        }
    }
    return achados;
}

// The data folder's files kept under `pasta`, as a terminal in local mode keeps them.
inline std::unique_ptr<ArquivosDados> arquivos_locais(const QString &pasta)
{
    // local is set and the work folder is the given one; the caller owns the returned store.
    ConfigArquivos config;
    config.local = true;
    config.pastaTrabalho = pasta;
    return std::make_unique<ArquivosDados>(config);
}

// The shop's part of what an NFC-e needs: the emitter, its cities, the
// fiscal settings, payment methods, products and a customer.
inline void prepara_loja_fiscal(const Banco &banco)
{
    // The rows differ where an NFC-e can differ. Cliente 1 has no document or address, while 7 has
    // a CPF and lives in Campinas, which has a city row. Product 1 has a full barcode, 2 a
    // three-digit barcode and a seven-digit NCM, and 3 no barcode. Each forma maps to a different
    // forma_nfe_nfce code (0, 2, 11, 14).
    const QStringList comandos{
        QStringLiteral("INSERT INTO sistema (codigo, razao, fantasia, cnpj, ie, uf, cidade, endereco, nro, bairro, cep, "
                       "telefone) VALUES (1, 'EMPRESA EXEMPLO LTDA', 'Exemplo', '11.222.333/0001-81', '111.111.111.119', "
                       "'SP', 'São Paulo', 'RUA DAS FLORES', '100', 'CENTRO', '01001-000', '(11) 3333-4444')"),
        QStringLiteral("INSERT INTO cidades (id, codigouf, uf, codigo, cidade) VALUES "
                       "('3550308', '35', 'SP', 1, 'SAO PAULO'), ('3509502', '35', 'SP', 2, 'Campinas')"),
        QStringLiteral("INSERT INTO confignf (operacao, crt, NFCE_sem_ST_Cfop, NFCE_sem_ST_Cst, NFCE_ST_Cfop, NFCE_ST_Cst, "
                       "tributos_nacionais, NFCe_Servicos_forma, NFCe_Despesas_forma, NFCe_NCM_Servicos, NFCe_NCM_Despesas) "
                       "VALUES (1, 0, '102', '102', '405', '500', 10, 0, 0, '99999999', '99999999')"),
        QStringLiteral("INSERT INTO formas (codigo, descricao, evento, forma_nfe_nfce) VALUES "
                       "(1, 'DINHEIRO', 0, 0), (2, 'CARTAO', 2, 2), (3, 'PIX', 9, 11), (4, 'CREDIARIO', 1, 14)"),
        QStringLiteral("INSERT INTO produtos (codigo, ref, descricao, un, barra, venda, ncm, origem) VALUES "
                       "(1, 'A1', 'AREIA', 'UN', '7891000315507', 10.91, '21069090', 0), "
                       "(2, 'B2', 'BALDE', 'UN', '123', 10, '2106909', 0), "
                       "(3, 'C3', 'COLA', 'UN', NULL, 29.15, '21069090', 0)"),
        QStringLiteral("INSERT INTO cliente (codigo, nome, cnpj, endereco, numero, bairro, cidade, uf, cep) VALUES "
                       "(1, 'CONSUMIDOR FINAL', NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
                       "(7, 'MARIA', '123.456.789-09', 'RUA A', '10', 'CAMBUI', 'Campinas', 'SP', '13025-100')")};
    // ASSERT_TRUE returns from this helper only, so the first failing insert skips the rest; when
    // called from SetUp, gtest still records the fatal failure and does not run the test body.
    for (const QString &sql : comandos) {
        QString erro;
        ASSERT_TRUE(banco.executa(sql, {}, &erro)) << erro.toStdString() << "\n" << sql.toStdString();
    }
}

// A stored sale: its head, its lines (code, quantity, unit price, discount %) and its payments.
inline void grava_venda(const Banco &banco, int numero, int cliente, double arredondamento,
                        const QList<std::tuple<int, double, double, double>> &linhas,
                        const QList<std::pair<QString, double>> &pagamentos, QDate dia = QDate(2026, 12, 14))
{
    QString erro;
    // Fixed parts of the head: sold at 10:00, no charges or freight, seller and clerk 1. The
    // default date equals gera's default, so both refer to the same day.
    ASSERT_TRUE(banco.executa(QStringLiteral("INSERT INTO cupom (numero, data, hora, codigo, arredondamento, encargos, "
                                             "vl_frete, vendedor, atendente) VALUES (?, ?, ?, ?, ?, 0, 0, 1, 1)"),
                              {numero, dia, QTime(10, 0), cliente, arredondamento}, &erro))
        << erro.toStdString();
    // Item ids are numero*100 plus the line's position, so sale 3 with two lines gets 301 and 302;
    // lines of different sales stay distinct while no sale has more than 100 lines.
    int item = 0;
    for (const auto &[codigo, qtde, valor, desconto] : linhas)
        ASSERT_TRUE(banco.executa(QStringLiteral("INSERT INTO cupom1 (numero, item, codigo, qtde, valor, desconto) "
                                                 "VALUES (?, ?, ?, ?, ?, ?)"),
                                  {numero, numero * 100 + ++item, codigo, qtde, valor, desconto}, &erro))
            << erro.toStdString();
    // dup is stored as text, "1", "2" and so on, in payment order; a failed ASSERT above leaves
    // the sale partly written.
    int dup = 0;
    for (const auto &[forma, valor] : pagamentos)
        ASSERT_TRUE(banco.executa(QStringLiteral("INSERT INTO cupom2 (numero, dup, forma, valor) VALUES (?, ?, ?, ?)"),
                                  {numero, QString::number(++dup), forma, valor}, &erro))
            << erro.toStdString();
}

class LojaFiscal : public PorMotor
{
protected:
    void SetUp() override
    {
        PorMotor::SetUp();
        // When PorMotor's setup skipped the test, seeding is left out so nothing touches banco.
        if (IsSkipped())
            return;
        prepara_loja_fiscal(*banco);
    }
    void executa(const QString &sql, const QVariantList &valores = {})
    {
        QString erro;
        ASSERT_TRUE(banco->executa(sql, valores, &erro)) << erro.toStdString() << "\n" << sql.toStdString();
    }
    void venda(int numero, int cliente, double arredondamento, const QList<std::tuple<int, double, double, double>> &linhas,
               const QList<std::pair<QString, double>> &pagamentos)
    {
        // Always uses grava_venda's default day, which is also gera's default.
        grava_venda(*banco, numero, cliente, arredondamento, linhas, pagamentos);
    }
    QByteArray gera(int numero, QString *chave = nullptr, QDate dia = QDate(2026, 12, 14))
    {
        DadosEmissao d;
        // nNF is offset from the sale number, so sale 1 becomes note 11. cNF, verProc and the
        // 10:00 −03:00 issue time are the same on every call.
        d.nNF = 10 + numero;
        d.cNF = QStringLiteral("48213967");
        d.dhEmi = QDateTime(dia, QTime(10, 0), Qt::OffsetFromUTC, -3 * 3600);
        d.verProc = QStringLiteral("O.X. v.0.1.0.0");
        QString erro;
        const auto n = gera_nfce(*banco, numero, d, &erro);
        // EXPECT_TRUE is non-fatal, so the test goes on; on failure an empty array is returned and
        // *chave is left as it was.
        EXPECT_TRUE(n) << erro.toStdString();
        if (n && chave)
            *chave = n->chave;
        return n ? n->xml : QByteArray();
    }
};

} // namespace orvex::teste
