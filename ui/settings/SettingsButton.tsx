import { GearGlyph } from "../../foundation/glyphs";
import type { SettingsDialogStore } from "../settingsDialogStore";

// Opens the settings dialog at its top.
export function SettingsButton({ dialog }: { dialog: SettingsDialogStore }) {
  return (
    <button
      type="button"
      className="flex w-full cursor-pointer items-center justify-center gap-1.5 rounded-full bg-gray-300 px-4 py-2 text-base font-medium transition-colors select-none dark:bg-gray-700"
      onClick={() => {
        dialog.open();
      }}
    >
      <GearGlyph size={18} />
      設定
    </button>
  );
}
