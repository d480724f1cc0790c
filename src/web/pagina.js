// The page's script: reads the form, has the engine compute the case in a Web Worker, and shows
// its results, chart and downloads, or the reason the case is refused.
'use strict';

(() => {
    const $ = (id) => document.getElementById(id);
    // The fields of the case, the tension and the study, then those of each study's values, which the
    // build makes from the studies' records.
    const campos = ['aisladores', 'C', 'm', 'CT', 'CC', 'G', 'frecuencia', 'unidad', 'kv', 'kv-linea',
        'estudio', ...[...document.querySelectorAll('input[data-estudio]')].map((e) => e.id)];
    const descargas = {
        csv: ['descargar-csv', '.csv'],
        json: ['descargar-json', '.json'],
        svg: ['descargar-svg', '.svg'],
    };
    // Up to this many rows the table holds every row; a longer one holds the rows in view of its
    // frame, between two empty rows as tall as the rows above and below them (a browser takes about
    // a second to lay out 10,000 rows, and 10^6 would not fit its memory). The CSV has them all.
    const filasEnteras = 2000;
    // The height of a long table in pixels at most: beyond it a scroll of the frame moves through
    // the rows in proportion (a browser's element is no taller than some 3 x 10^7 px).
    const altoMaximo = 1e7;
    // A case file typed in the text area is computed once typing pauses this long (ms).
    const pausaDeEscritura = 300;

    // The name of the case file, as opened; it gives the case its title when the file has none.
    let archivo = 'caso.toml';
    // The bytes of the file as opened, sent as they are while its text is not edited (the text area
    // shows them decoded, which would hide bytes that are not UTF-8).
    let abierto = null;
    let enlaces = [];
    // The results shown.
    let mostrado = null;

    // The worker and the calculation under way. Cancelling one that runs stops its worker and
    // starts a fresh one (the engine loads again in a fraction of a second); the number of the
    // calculation tells a late answer from the one awaited.
    const guion = URL.createObjectURL(new Blob([$('guion-trabajador').textContent], { type: 'text/javascript' }));
    let trabajador = null;
    let cargado = false;
    let ocupado = false;
    let numero = 0;
    // The pending calculation of a case file being typed.
    let escritura = 0;

    const usaArchivo = () => $('caso').value.trim() !== '';

    function entrada() {
        const e = { archivo };
        for (const c of campos) e[c] = $(c).value.trim();
        if (!usaArchivo()) e.caso = '';
        else if (abierto && $('caso').value === abierto.texto) e.caso = abierto.bytes;
        else e.caso = new TextEncoder().encode($('caso').value);
        return e;
    }

    function vaciar() {
        $('resultados').classList.add('sin-resultados');
        $('error').textContent = '';
        $('eficiencia').textContent = '';
        $('mas-solicitado').textContent = '';
        $('mas-solicitado-detalle').textContent = '';
        $('resumen').textContent = '';
        $('resumen-estudio').replaceChildren();
        $('grafico').replaceChildren();
        $('tabla').tBodies[0].replaceChildren();
        mostrado = null;
        for (const url of enlaces) URL.revokeObjectURL(url);
        enlaces = [];
        for (const [id] of Object.values(descargas)) $(id).removeAttribute('href');
        for (const c of [...campos, 'caso']) $(c).removeAttribute('aria-invalid');
    }

    const pu = (x) => x.toFixed(5);
    const porcentaje = (x) => (100 * x).toFixed(2);
    const kv = (x) => x.toFixed(3);
    // A phase in degrees as the command's text writes it: -0.00 is 0.00 and -180.00 is 180.00.
    const fase = (x) => {
        const s = x.toFixed(2);
        return s === '-0.00' ? '0.00' : s === '-180.00' ? '180.00' : s;
    };
    // The efficiency with two decimals, or with three significant digits when it is below 0.1 %
    // (a string of 10^6 insulators is some 0.0003 % efficient).
    const eficiencia = (x) => (100 * x >= 0.1 ? (100 * x).toFixed(2) : (100 * x).toPrecision(3));

    // A name for the downloaded files from the case's title.
    function nombreDe(titulo) {
        const nombre = titulo.normalize('NFD').replace(/[\u0300-\u036f]/g, '').replace(/[^A-Za-z0-9._-]+/g, '-')
            .replace(/^[-.]+|-+$/g, '');
        return nombre || 'caso';
    }

    // The rows of insulators desde..hasta (from 0), the most stressed one marked.
    function filas(d, desde, hasta) {
        const { tension_pu: v, tension_kv: t, fase_grados: f } = d.arrays;
        const mas = d.caso.mas_solicitado.aislador;
        let html = '';
        for (let k = desde; k < hasta; ++k) {
            html += `<tr${k + 1 === mas ? ' class="mas"' : ''}><td>${k + 1}</td><td>${pu(v[k])}</td>` +
                `<td>${porcentaje(v[k])}</td><td>${t ? kv(t[k]) : ''}</td>${f ? `<td>${fase(f[k])}</td>` : ''}</tr>`;
        }
        return html;
    }

    // Fills the table of the results shown: every row, or for a long one those in view.
    function llenarTabla(d) {
        const n = d.caso.aisladores;
        if (n <= filasEnteras) $('tabla').tBodies[0].innerHTML = filas(d, 0, n);
        else dibujarVentana();
    }

    // An empty row of the given height that stands for rows not drawn.
    const hueco = (alto) => `<tr class="hueco" aria-hidden="true"><td colspan="5" style="height:${alto}px"></td></tr>`;

    // The rows of a long table in view of its frame, at the frame's scroll.
    let altoDeFila = 0;
    function dibujarVentana() {
        const d = mostrado;
        if (!d || d.caso.aisladores <= filasEnteras) return;
        const n = d.caso.aisladores;
        const marco = document.querySelector('.marco-tabla');
        const cuerpo = $('tabla').tBodies[0];
        if (!altoDeFila) {
            cuerpo.innerHTML = filas(d, 0, 1);
            altoDeFila = cuerpo.rows[0].getBoundingClientRect().height;
        }
        const cabecera = $('tabla').tHead.getBoundingClientRect().height;
        const vista = Math.min(n, Math.ceil(marco.clientHeight / altoDeFila) + 2);
        const total = Math.min(n * altoDeFila, altoMaximo);
        const recorrido = Math.max(1, total + cabecera - marco.clientHeight);
        const fraccion = Math.min(1, Math.max(0, marco.scrollTop / recorrido));
        const primera = Math.round(fraccion * (n - vista));
        const arriba = fraccion * (total - vista * altoDeFila);
        cuerpo.innerHTML = hueco(arriba) + filas(d, primera, primera + vista) +
            hueco(Math.max(0, total - arriba - vista * altoDeFila));
    }

    // The rows the command's text adds for the study ("Etiqueta:   valor"), as a list of terms.
    function mostrarEstudio(texto) {
        const lista = [];
        for (const linea of texto.split('\n')) {
            const partes = /^(.*?:)\s+(.*)$/.exec(linea);
            if (!partes) continue;
            const termino = document.createElement('dt');
            termino.textContent = partes[1];
            const valor = document.createElement('dd');
            valor.textContent = partes[2];
            lista.push(termino, valor);
        }
        $('resumen-estudio').replaceChildren(...lista);
    }

    function mostrar(d) {
        $('resultados').classList.remove('sin-resultados');
        const r = d.caso;
        const n = r.aisladores;
        const faseTierra = r.tension_fase_tierra_kv;
        const mas = r.mas_solicitado;
        $('eficiencia').textContent = `${eficiencia(r.eficiencia)} %`;
        $('mas-solicitado').textContent = `n.º ${mas.aislador}`;
        $('mas-solicitado-detalle').textContent = `${pu(mas.tension_pu)} pu · ${porcentaje(mas.tension_pu)} %` +
            (faseTierra === undefined ? '' : ` · ${kv(faseTierra * mas.tension_pu)} kV`);
        $('resumen').textContent = `${r.titulo} · ${n} ${n === 1 ? 'aislador' : 'aisladores'}` +
            (faseTierra === undefined ? ' · sin tensión' : ` · ${kv(faseTierra)} kV fase-tierra`) +
            (r.frecuencia_hz === undefined ? '' : ` · fuga a ${r.frecuencia_hz} Hz`) +
            ` · reparto uniforme ${eficiencia(1 / n)} % · menos solicitado n.º ${r.menos_solicitado.aislador}` +
            ` (${porcentaje(r.menos_solicitado.tension_pu)} %)`;
        mostrarEstudio(d.estudio);

        $('tabla').classList.toggle('con-fase', d.arrays.fase_grados !== undefined);
        mostrado = d;
        // The frame of a long table is as tall as it may be, whatever rows it holds.
        const marco = document.querySelector('.marco-tabla');
        marco.classList.toggle('larga', n > filasEnteras);
        marco.scrollTop = 0;
        llenarTabla(d);

        const svg = new DOMParser().parseFromString(d.svg, 'image/svg+xml').documentElement;
        svg.setAttribute('role', 'img');
        svg.setAttribute('aria-label', `Tensión de cada aislador en % de la total: ${r.titulo}, eficiencia ` +
            `${eficiencia(r.eficiencia)} %, el más solicitado el n.º ${mas.aislador} con ${porcentaje(mas.tension_pu)} %`);
        $('grafico').replaceChildren(document.importNode(svg, true));

        const nombre = nombreDe(r.titulo);
        for (const [clave, [id, final]] of Object.entries(descargas)) {
            const url = URL.createObjectURL(d.descargas[clave]);
            enlaces.push(url);
            $(id).href = url;
            $(id).download = nombre + final;
        }
    }

    function respuesta({ data: d }) {
        if (d.tipo === 'listo') {
            if (!cargado) {
                cargado = true;
                $('calcular').disabled = false;
                $('calcular').textContent = 'Calcular';
                calcular();
            }
            return;
        }
        if (d.tipo === 'fallo') {
            $('estado').textContent = '';
            $('error').textContent = `No se pudo cargar el motor de cálculo: ${d.error}`;
            return;
        }
        if (d.id !== numero) return;
        ocupado = false;
        $('estado').textContent = '';
        $('resultados').classList.remove('anterior');
        vaciar();
        if (d.error !== undefined) {
            $('error').textContent = d.error;
            if (d.campo && $(d.campo)) $(d.campo).setAttribute('aria-invalid', 'true');
            return;
        }
        mostrar(d);
    }

    function nuevoTrabajador() {
        trabajador = new Worker(guion);
        trabajador.onmessage = respuesta;
        trabajador.onerror = (e) => {
            ocupado = false;
            $('estado').textContent = '';
            $('error').textContent = `No se pudo calcular el caso: ${e.message}`;
        };
    }

    // Starts the calculation of the form's case, cancelling the one under way; the results shown
    // stay, dimmed, until the new ones come.
    function calcular() {
        clearTimeout(escritura);
        if (!cargado) return;
        if (ocupado) {
            trabajador.terminate();
            nuevoTrabajador();
        }
        ocupado = true;
        numero += 1;
        $('estado').textContent = 'Calculando...';
        $('resultados').classList.add('anterior');
        trabajador.postMessage({ id: numero, entrada: entrada() });
    }

    // Only the study's own inputs show; a study that finds n does not ask for it.
    function mostrarEntradasDelEstudio() {
        for (const e of document.querySelectorAll('[data-estudio]')) e.hidden = e.dataset.estudio !== $('estudio').value;
        $('aisladores').disabled = $('estudio').selectedOptions[0].hasAttribute('data-sin-aisladores');
    }

    // A field that changes computes its case at once: a refused value shows its error as it is
    // typed. The case file is computed when it is opened, with the button, with Ctrl+Enter, or
    // when typing in it pauses.
    function cambio() {
        $('caso-simple').classList.toggle('sin-uso', usaArchivo());
        calcular();
    }

    $('formulario').addEventListener('submit', (evento) => {
        evento.preventDefault();
        calcular();
    });
    for (const c of campos) $(c).addEventListener('input', cambio);
    $('estudio').addEventListener('input', mostrarEntradasDelEstudio);
    $('caso').addEventListener('input', () => {
        if (!usaArchivo()) archivo = 'caso.toml';
        if (!usaArchivo()) abierto = null;
        clearTimeout(escritura);
        escritura = setTimeout(cambio, pausaDeEscritura);
    });
    let pendiente = false;
    document.querySelector('.marco-tabla').addEventListener('scroll', () => {
        if (pendiente) return;
        pendiente = true;
        requestAnimationFrame(() => {
            pendiente = false;
            dibujarVentana();
        });
    });
    $('caso').addEventListener('keydown', (evento) => {
        if (evento.key === 'Enter' && (evento.ctrlKey || evento.metaKey)) $('formulario').requestSubmit();
    });
    $('abrir').addEventListener('change', async () => {
        const elegido = $('abrir').files[0];
        if (!elegido) return;
        const bytes = new Uint8Array(await elegido.arrayBuffer());
        $('caso').value = new TextDecoder().decode(bytes);
        abierto = { bytes, texto: $('caso').value };
        archivo = elegido.name;
        $('abrir').value = '';
        cambio();
    });

    mostrarEntradasDelEstudio();
    nuevoTrabajador();
})();
