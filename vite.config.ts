import tailwindcss from "@tailwindcss/vite";
import { type Plugin, defineConfig } from "vite";

import identity from "./identity.json" with { type: "json" };

// The page's title is the product's name as identity.json gives it.
const productNameInPage: Plugin = {
  name: "nubo-product-name",
  transformIndexHtml: (html) => html.replaceAll("%NUBO_NAME%", identity.name),
};

// The UI's page lives in ui/; the code it imports sits in the subsystem folders beside it.
// CMake passes --outDir into the build tree, where the resource embedder picks the files up.
export default defineConfig({
  root: "ui",
  base: "/",
  plugins: [tailwindcss(), productNameInPage],
  build: {
    emptyOutDir: true,
    target: "es2022",
  },
  server: { fs: { allow: [".."] } },
});
