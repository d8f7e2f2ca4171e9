// A moment as the section shows it, in the local time zone: "12月18日 9:05".
export function momentText(iso: string): string {
  const at = new Date(iso);
  if (Number.isNaN(at.getTime())) return "";
  const minutes = String(at.getMinutes()).padStart(2, "0");
  return `${String(at.getMonth() + 1)}月${String(at.getDate())}日 ${String(at.getHours())}:${minutes}`;
}
