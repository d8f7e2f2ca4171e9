// Comma-separated text as spreadsheets read it: every record ends with CR LF, and a field with a
// comma, a double quote or a line break is enclosed in double quotes, its quotes doubled.

function field(value: string): string {
  return /[",\r\n]/.test(value) ? `"${value.replaceAll('"', '""')}"` : value;
}

/** The rows as CSV text, headed by a byte-order mark so that spreadsheets take it as UTF-8. */
export function csvText(rows: readonly (readonly string[])[]): string {
  return `\uFEFF${rows.map((row) => `${row.map(field).join(",")}\r\n`).join("")}`;
}
