// The look the dialog's plain buttons share: grey, a shade darker under the pointer, fading.
export const softButton =
  "cursor-pointer bg-gray-300 transition-colors select-none hover:bg-gray-400 dark:bg-gray-700 dark:hover:bg-gray-600";
