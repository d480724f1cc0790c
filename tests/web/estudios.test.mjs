// plovek.html as engineers use it: every study, the line-to-line tension and leakage against
// plovek-estudio on the same cases; the engine's Web Worker keeping the page responsive while a
// string of 10^6 insulators computes; the layout of a phone and of a desktop, measured.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
    abrirNavegador, abrirPagina, calcular, descargas, esperar, estudioDe, estudioEn, resultados, vacios,
} from './navegador.mjs';

let browser, page;

before(async () => {
    browser = await abrirNavegador();
    page = await abrirPagina(browser.navegador, []);
});
after(async () => {
    await browser?.cerrar();
});

// The rows the command's text adds below "Eficiencia de la cadena:" for a study, as [label, value]
// (the line of leakage, "Fuga:", tells of the case, not of the study).
function filasDelEstudio(texto) {
    const lineas = texto.split('\n');
    const desde = lineas.findIndex((l) => l.startsWith('Eficiencia de la cadena:')) + 1;
    const hasta = lineas.indexOf('', desde);
    return lineas.slice(desde, hasta).filter((l) => !l.startsWith('Fuga:')).map((l) => {
        const [, etiqueta, valor] = /^(.*?:)\s+(.*)$/.exec(l);
        return [etiqueta, valor];
    });
}

// The column `nombre` of the command's text table, one text per insulator.
function columnaDelTexto(texto, nombre) {
    const lineas = texto.split('\n');
    const cabecera = lineas.findIndex((l) => /^\s+aislador\s+nodos/.test(l));
    const columna = lineas[cabecera].replace('tension pu', 'tension_pu').trim().split(/\s+/).indexOf(nombre);
    const filas = [];
    for (let i = cabecera + 1; i < lineas.length && lineas[i].trim() !== ''; ++i) {
        filas.push(lineas[i].trim().split(/\s+/)[columna]);
    }
    return filas;
}

const resumenEstudio = (page) => page.$$eval('#resumen-estudio dt', (dts) => dts.map((dt) => [dt.textContent,
    dt.nextElementSibling.textContent]));

describe('every study in the page gives what plovek-estudio gives for the same case', () => {
    const nueve = { ...vacios, aisladores: '9', C: '40', m: '0.1' };
    const opciones = ['--aisladores', '9', '--C', '40', '--m', '0.1'];
    const sinAisladores = opciones.slice(2);
    const filas = [
        ['no study, a 132 kV line typed as line to line', { 'kv-linea': '132' }, [...opciones, '--kv-linea', '132']],
        ['the grading ring', { estudio: 'anillo', kv: '127' }, [...opciones, '--kv', '127', '--anillo']],
        ['the partial ring', { estudio: 'anillo-parcial', K: '3', 'kv-linea': '220' },
            [...opciones, '--kv-linea', '220', '--anillo-parcial', '3']],
        ['failed insulators', { estudio: 'fallado', fallados: '9, 2', kv: '127' },
            [...opciones, '--kv', '127', '--fallado', '9', '--fallado', '2']],
        ['insulators for a kV limit', { estudio: 'aisladores-para', 'kv-max': '40', 'kv-linea': '220' },
            [...sinAisladores, '--kv-linea', '220', '--aisladores-para', '40']],
        ['leakage at 60 Hz', { G: '0.02', frecuencia: '60', kv: '127' },
            [...opciones, '--G', '0.02', '--frecuencia-hz', '60', '--kv', '127']],
        ['leakage with the partial ring', { G: '0.005', estudio: 'anillo-parcial', K: '2' },
            [...opciones, '--G', '0.005', '--anillo-parcial', '2']],
    ];
    for (const [que, campos, argumentos] of filas) {
        test(que, async () => {
            const comando = estudioDe(argumentos);
            const texto = estudioEn(tmpdir(), argumentos).salida;
            await calcular(page, { ...nueve, ...campos });
            const r = await resultados(page);
            assert.equal(r.error, '');
            const bajado = await descargas(page);
            // With leakage a fifth column holds the phase as the command's text writes it.
            const leakage = campos.G !== undefined;
            assert.deepEqual(bajado, { csv: comando.csv, json: comando.json, svg: comando.svg });
            assert.deepEqual(await resumenEstudio(page), filasDelEstudio(texto));
            const objeto = JSON.parse(comando.json);
            assert.equal(r.filas.length, objeto.aisladores);
            assert.deepEqual(r.filas.map((f) => f.length), Array(objeto.aisladores).fill(leakage ? 5 : 4));
            if (leakage) {
                assert.deepEqual(r.filas.map((f) => f[4]), columnaDelTexto(texto, 'fase'));
                assert.match(await page.$eval('#resumen', (e) => e.textContent), new RegExp(` · fuga a ${objeto.frecuencia_hz} Hz`));
            }
            assert.equal(await page.$eval('#tabla thead th:last-child', (th) => getComputedStyle(th).display === 'none'),
                !leakage);
        });
    }

    test('a study\'s own input shows only with its study, and n is not asked for a kV limit', async () => {
        const visibles = () => page.evaluate(() => ['K', 'fallados', 'kv-max', 'aisladores'].filter((id) => {
            const e = document.getElementById(id);
            return e.offsetParent !== null && !e.disabled;
        }));
        await calcular(page, { ...nueve, estudio: 'ninguno' });
        assert.deepEqual(await visibles(), ['aisladores']);
        await calcular(page, { estudio: 'fallado' });
        assert.deepEqual(await visibles(), ['fallados', 'aisladores']);
        await calcular(page, { estudio: 'aisladores-para', 'kv-max': '20', kv: '127' });
        assert.deepEqual(await visibles(), ['kv-max']);
    });
});

describe('refusals as the command gives them', () => {
    test('kv and kv-linea both filled', async () => {
        const comando = estudioEn(tmpdir(), ['--aisladores', '3', '--C', '40', '--m', '0.2', '--kv', '76', '--kv-linea', '132']);
        assert.equal(comando.estado, 2);
        await calcular(page, { ...vacios, aisladores: '3', C: '40', m: '0.2', kv: '76', 'kv-linea': '132' });
        const r = await resultados(page);
        assert.equal(`plovek-estudio: ${r.error}`, comando.errores.split('\n')[0].replace(/--(?=[a-z])/g, ''));
        assert.equal(r.eficiencia, '');
        assert.equal(await page.$eval('#kv-linea', (e) => e.getAttribute('aria-invalid')), 'true');
    });

    test('a case file that is not UTF-8, opened from disk', async () => {
        const carpeta = mkdtempSync(path.join(tmpdir(), 'plovek-web-'));
        try {
            writeFileSync(path.join(carpeta, 'caso.toml'), Buffer.from('aisladores = 3\nC = 40\nm = 0.2\ntitulo = "l\xednea"\n', 'latin1'));
            const comando = estudioEn(carpeta, ['caso.toml']);
            assert.equal(comando.estado, 1);
            await calcular(page, vacios);
            await (await page.$('#abrir')).uploadFile(path.join(carpeta, 'caso.toml'));
            await page.waitForFunction(() => document.getElementById('error').textContent !== '');
            await esperar(page);
            assert.equal(`plovek-estudio: ${(await resultados(page)).error}\n`, comando.errores);
        } finally {
            rmSync(carpeta, { recursive: true, force: true });
        }
    });

    test('a plovek data file opened from disk, with a message that the page reads .toml case files', async () => {
        const carpeta = mkdtempSync(path.join(tmpdir(), 'plovek-web-'));
        try {
            writeFileSync(path.join(carpeta, 'linea.dat'), '* una cadena\n1.0 0.2 0.0 3\n');
            await calcular(page, { ...vacios, aisladores: '3', C: '1', m: '0.2', unidad: 'pu' });
            await (await page.$('#abrir')).uploadFile(path.join(carpeta, 'linea.dat'));
            await page.waitForFunction(() => document.getElementById('error').textContent !== '');
            await esperar(page);
            const r = await resultados(page);
            assert.equal(r.error, 'linea.dat: la pagina lee archivos de caso .toml; un archivo de datos de plovek se lee con '
                + 'plovek-estudio');
            assert.equal(r.eficiencia, '');
        } finally {
            rmSync(carpeta, { recursive: true, force: true });
        }
    });

    test('a long value is quoted by its first 60 characters', async () => {
        const largo = `${'7'.repeat(30)}x${'8'.repeat(300)}`;
        for (const [campos, campo, antes] of [
            [{ C: largo }, 'C', 'C: espera un numero, no '],
            [{ G: largo }, 'G', 'G: espera un numero, no '],
            [{ kv: largo }, 'kv', 'kv: espera una tension positiva en kV, no '],
            [{ estudio: 'anillo-parcial', K: largo }, 'K', 'K: espera el numero de nudos K (un numero entero desde 1), no '],
        ]) {
            await calcular(page, { ...vacios, aisladores: '3', C: '40', m: '0.2', ...campos });
            const r = await resultados(page);
            assert.equal(r.error, `${antes}"${largo.slice(0, 60)}..."`, campo);
            assert.equal(await page.$eval(`#${campo}`, (e) => e.getAttribute('aria-invalid')), 'true');
        }
    });

    test('letters typed in a number field show the error at once, for a long string too', async () => {
        await calcular(page, { ...vacios, aisladores: '200000', C: '40', m: '0.1' });
        assert.equal((await resultados(page)).error, '');
        await page.focus('#C');
        await page.keyboard.type('a');
        await page.waitForFunction(() => document.getElementById('error').textContent !== '', { timeout: 5000 });
        assert.equal((await resultados(page)).error, 'C: espera un numero, no "40a"');
    });
});

describe('a string of 10^6 insulators', () => {
    const millon = { ...vacios, aisladores: '1000000', C: '40', m: '0.2', kv: '500' };

    test('shows an efficiency that is not zero, as the command computes it', async () => {
        const comando = JSON.parse(estudioDe(['--aisladores', '1000000', '--C', '40', '--m', '0.2', '--kv', '500']).json);
        await calcular(page, millon);
        const r = await resultados(page);
        const mostrada = Number(/^([0-9.]+) %$/.exec(r.eficiencia)[1]) / 100;
        assert.ok(mostrada > 0);
        assert.ok(Math.abs(mostrada / comando.eficiencia - 1) < 0.005, `${r.eficiencia} for ${comando.eficiencia}`);
    });

    // The one timing the page promises: a click handled within 100 ms while the engine
    // works. The engine takes seconds on this case; the click is checked to be answered before it
    // ends (#estado still says "Calculando...") and within 100 ms of the click being sent, which
    // includes the browser's round trips.
    test('computes in a worker: the page answers a click within 100 ms meanwhile', async (t) => {
        await calcular(page, { ...vacios, aisladores: '3', C: '1', m: '0.2', unidad: 'pu' });
        await page.evaluate((valores) => {
            for (const [id, valor] of Object.entries(valores)) document.getElementById(id).value = valor;
        }, millon);
        await page.click('#calcular');
        assert.equal(await page.$eval('#estado', (e) => e.textContent), 'Calculando...');
        const antes = performance.now();
        await page.click('#caso');
        await page.waitForFunction(() => document.activeElement?.id === 'caso', { polling: 'raf' });
        const tardanza = performance.now() - antes;
        assert.equal(await page.$eval('#estado', (e) => e.textContent), 'Calculando...', 'the case computed first');
        assert.ok(tardanza < 100, `the click took ${tardanza.toFixed(0)} ms`);
        t.diagnostic(`the click was answered in ${tardanza.toFixed(0)} ms`);
        await esperar(page);
        assert.match((await resultados(page)).masSolicitado, /\b1000000$/);
    });

    test('is cancelled by a new case, whose results stay', async () => {
        let inicio = performance.now();
        await calcular(page, millon);
        const duracion = performance.now() - inicio;
        await page.evaluate((valores) => {
            for (const [id, valor] of Object.entries(valores)) document.getElementById(id).value = valor;
        }, millon);
        await page.click('#calcular');
        assert.equal(await page.$eval('#estado', (e) => e.textContent), 'Calculando...');
        inicio = performance.now();
        await calcular(page, { ...vacios, aisladores: '3', C: '1', m: '0.2', unidad: 'pu' });
        assert.equal((await resultados(page)).eficiencia, '78.05 %');
        // Longer than the long case takes: had it gone on, its results would have come by now.
        await new Promise((listo) => setTimeout(listo, Math.max(0, 1.5 * duracion - (performance.now() - inicio))));
        const r = await resultados(page);
        assert.equal(r.eficiencia, '78.05 %');
        assert.equal(r.filas.length, 3);
        assert.equal(await page.$eval('#estado', (e) => e.textContent), '');
    });
});

describe('the layout, measured', () => {
    // A case with the five columns of the table and a tension, and a title with accents.
    const caso = 'titulo = "Línea de 220 kV"\naisladores = 14\nC = 40\nCT = 4\nCC = 0.3\nG = 0.01\ntension_linea_kv = 220\n';

    const medidas = () => page.evaluate(() => {
        const caja = (e) => e.getBoundingClientRect();
        const marco = document.querySelector('.marco-tabla');
        const svg = document.querySelector('#grafico > svg');
        const escala = caja(svg).width / svg.viewBox.baseVal.width;
        const textos = [...svg.querySelectorAll('text')].map((t) => parseFloat(getComputedStyle(t).fontSize) * escala);
        const pares = [...document.querySelectorAll('.rejilla > label')].filter((l) => l.offsetParent !== null)
            .map((l) => [caja(l), caja(document.getElementById(l.htmlFor))]);
        return {
            pagina: document.documentElement.scrollWidth <= document.documentElement.clientWidth,
            tabla: marco.scrollWidth <= marco.clientWidth,
            columnas: document.querySelector('#tabla tbody tr').cells.length,
            textoMenor: Math.min(...textos),
            apilados: pares.every(([l, c]) => c.top >= l.bottom - 1),
            lado: caja(document.getElementById('formulario')).right <= caja(document.getElementById('resultados')).left,
            nombreDelGrafico: [svg.getAttribute('role'), svg.getAttribute('aria-label')],
            etiquetaDelCaso: document.getElementById('caso').labels.length,
            textosConAcentos: [...svg.querySelectorAll('text')].map((t) => t.textContent).filter((t) => /ó/.test(t)),
        };
    });

    for (const [ancho, apilado] of [[375, true], [1280, false]]) {
        test(`at ${ancho} px the table fits, the chart's text is at least 11 px and the fields ${apilado ? 'stack' : 'sit beside their labels'}`, async () => {
            await page.setViewport({ width: ancho, height: 900 });
            try {
                await calcular(page, { ...vacios, caso });
                const m = await medidas();
                assert.equal(m.pagina, true, 'the page does not scroll sideways');
                assert.equal(m.tabla, true, 'no column of the table is cut off');
                assert.equal(m.columnas, 5);
                assert.ok(m.textoMenor >= 11, `the chart's smallest text is ${m.textoMenor} px`);
                assert.equal(m.apilados, apilado);
                assert.equal(m.lado, !apilado);
                assert.equal(m.nombreDelGrafico[0], 'img');
                assert.match(m.nombreDelGrafico[1], /^Tensión de cada aislador .*Línea de 220 kV/);
                assert.equal(m.etiquetaDelCaso, 1);
                assert.deepEqual(m.textosConAcentos.slice(0, 2), ['Tensión de cada aislador en % de la total',
                    'tensión del aislador (%)']);
            } finally {
                await page.setViewport({ width: 800, height: 600 });
            }
        });
    }
});
