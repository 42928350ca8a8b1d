// The VAT key register.
