// Settings of the program that the page shows or uses.

// The maker's contact address: the help dialog shows it and the feedback link writes to it.
export const CONTACT = 'contact@tornivex.fr';
