// Gecko: Debian's Firefox ESR through WebDriver BiDi.
import { playerTests } from './players.mjs';

playerTests('gecko');
