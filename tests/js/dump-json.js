#!/usr/bin/env node
// Prints the tables of a Jet file as read by mdb-reader, one JSON text per line:
//   {"table": NAME, "rowCount": STORED_ROW_COUNT, "columns": [{"name": ..., "type": ...}, ...]}
//   [cell, cell, ...]            one line per row, in the order the reader returns them
// Cells: null stays null ("" is a string); numbers are JSON numbers (exact doubles; negative
// zero, which JSON cannot hold, is the string "-0"); yes/no is
// true/false; currency and decimal are mdb-reader's exact decimal strings; dates are
// "YYYY-MM-DD HH:MM:SS[.mmm]" computed from the Date's UTC fields (no time zone involved);
// binary and OLE data are lower-case hex strings.
// usage: node dump-json.js FILE [TABLE...]   (no TABLE: every user table)
"use strict";

const fs = require("fs");

function pad(n, width) {
    return String(n).padStart(width, "0");
}

function formatDate(d) {
    const ms = d.getTime();
    if (Number.isNaN(ms)) return "invalid";
    let s = `${pad(d.getUTCFullYear(), 4)}-${pad(d.getUTCMonth() + 1, 2)}-${pad(d.getUTCDate(), 2)}`;
    s += ` ${pad(d.getUTCHours(), 2)}:${pad(d.getUTCMinutes(), 2)}:${pad(d.getUTCSeconds(), 2)}`;
    if (d.getUTCMilliseconds() !== 0) s += `.${pad(d.getUTCMilliseconds(), 3)}`;
    return s;
}

function cell(value) {
    if (value === null || value === undefined) return null;
    if (value instanceof Date) return formatDate(value);
    if (Buffer.isBuffer(value)) return value.toString("hex");
    if (typeof value === "bigint") return value.toString();
    if (Object.is(value, -0)) return "-0"; // JSON has no negative zero
    return value;
}

async function main() {
    const [file, ...wanted] = process.argv.slice(2);
    if (!file) {
        process.stderr.write("usage: node dump-json.js FILE [TABLE...]\n");
        process.exit(2);
    }
    const { default: MDBReader } = await import("mdb-reader");
    const reader = new MDBReader(fs.readFileSync(file));
    const names = wanted.length > 0 ? wanted : reader.getTableNames();
    const out = [];
    const flush = () => {
        if (out.length > 0) {
            process.stdout.write(out.join("\n") + "\n");
            out.length = 0;
        }
    };
    for (const name of names) {
        const table = reader.getTable(name);
        const columns = table.getColumns();
        out.push(JSON.stringify({
            table: table.name,
            rowCount: table.rowCount,
            columns: columns.map((c) => ({ name: c.name, type: c.type })),
        }));
        for (const row of table.getData()) {
            out.push(JSON.stringify(columns.map((c) => cell(row[c.name]))));
            if (out.length >= 10000) flush();
        }
    }
    flush();
}

main().catch((e) => {
    process.stderr.write(`dump-json: ${e && e.stack ? e.stack : e}\n`);
    process.exit(1);
});
