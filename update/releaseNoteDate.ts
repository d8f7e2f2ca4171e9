// "2026-09-23" reads 2026年9月23日; anything that is not three non-zero numbers stays as written.
export function formatReleaseNoteDate(date: string): string {
  const [year, month, day] = date.split("-").map(Number);
  if (!year || !month || !day) return date;
  return `${String(year)}年${String(month)}月${String(day)}日`;
}
